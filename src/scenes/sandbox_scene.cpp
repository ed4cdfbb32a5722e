/*
 * Builds a playable arena around one hittable target, using the regular match scene as its base.
 * BuildSandbox takes the arena, projectile parent, collider manager, canvas and starting lives
 * from BuildMatchScene, so that call has to come first. It then adds the target, the mode and a
 * key handler, and hands the pointers back in a SandboxScene. From then on the key handler polls
 * the input service each frame and acts on the target and the collision outlines through
 * references it checks for null.
 */
#include "scenes/sandbox_scene.h"

#include "core/ColliderDebugDraw.h"
#include "core/ColliderManager.h"
#include "core/FlashEffect.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "players/KeyBindings.h"
#include "scenes/sandbox_mode.h"
#include "scenes/ui/kit.h"

namespace korvane {

namespace {

// Space: the target fires at both ships at once. B: the collision boxes
// are outlined, or no longer. Escape (the back key) leaves.
class SandboxKeys : public kv::Component {
 public:
  kv::Ref<SandboxTarget> target;
  kv::Ref<ColliderDebugDraw> boxes;

 protected:
  void update() override {
    const kv::Input* input = world().service<kv::Input>();
    if (input == nullptr) return;
    if (input->back_pressed()) world().request_quit();
    // Handled before the target is looked at, so B keeps working when there is no target.
    if (ColliderDebugDraw* draw = boxes.get(); draw != nullptr && input->key_down(keys::kSandboxBoxes))
      draw->set_enabled(!draw->enabled());
    SandboxTarget* t = target.get();
    if (t == nullptr || !input->key_down(keys::kSandboxFire)) return;
    t->FireAt(true);
    t->FireAt(false);
  }
};

}  // namespace

SandboxScene BuildSandbox(kv::World& world, const std::filesystem::path& dataDir) {
  SandboxScene scene;
  scene.match = BuildMatchScene(world, dataDir);
  kv::World::BuildScope build(world);

  kv::GameObject* target = world.create_object("Sandbox Target", scene.match.arena);
  target->set_tag("Boss");
  auto* sprite = target->add_component<kv::SpriteRenderer>();
  sprite->set_sprite("sandbox_target");
  sprite->units_per_pixel = 10.0f;
  sprite->sorting_layer = 5;
  kv::GameObject* overlay = world.create_object("Flash", target);
  auto* white = overlay->add_component<kv::SpriteRenderer>();
  white->set_sprite("sandbox_target_flash");
  white->units_per_pixel = 10.0f;
  white->sorting_layer = 5;
  // Body and flash share layer 5, so this order puts the white picture over the body.
  white->order_in_layer = 1;
  auto* flash = target->add_component<FlashEffect>();
  flash->flashSprites.emplace_back(white);
  flash->flashSpeed = 6.0f;
  auto* box = target->add_component<kv::BoxCollider>();
  box->set_size({180.0f, 180.0f});
  scene.target = target->add_component<SandboxTarget>();
  scene.target->opponentTags = {"Projectile_Player_R", "Projectile_Player_B"};
  scene.target->flash = flash;
  scene.target->autoFire = false;  // it fires when Space is pressed, no sooner
  scene.target->projectileParent = scene.match.projectiles;
  // Adding the component does not put the box in this list; the match's collider manager is given
  // it here.
  scene.match.colliders->entityColliders.emplace_back(box);

  kv::GameObject* managers = world.create_object("Sandbox");
  scene.mode = managers->add_component<SandboxMode>();
  // Replaces the mode's own default of 3 before Begin reads it at the first frame.
  scene.mode->startLives = scene.match.content.startLives;
  auto* keys = managers->add_component<SandboxKeys>();
  keys->target = scene.target;
  auto* boxes = managers->add_component<ColliderDebugDraw>();
  boxes->color = kv::Color::from_hex("#7dff9a").with_alpha(0.8f);
  boxes->sorting_layer = 30;
  // The outlines start hidden, and each press of B flips this flag through `keys->boxes`.
  boxes->set_enabled(false);
  keys->boxes = boxes;

  // The way out, and what the keys do, at the top edge above Blue's lives.
  const ui::Kit ui(world, 30);
  kv::World* w = &world;
  ui.PanelButton("Exit", scene.match.canvas, {-470.0f, 745.0f}, {120.0f, 70.0f}, "EXIT", ui::kPanelEdge,
                 [w] { w->request_quit(); }, 30.0f);
  ui.Label("Sandbox Keys", scene.match.canvas, {0.0f, 935.0f}, "Space: fire   B: boxes   Esc: leave", 26.0f, ui::kDim);
  // SandboxKeys does nothing while the world has no input service, so one is made sure of here.
  kv::Input::ensure(world);
  return scene;
}

void BuildSandboxScene(kv::World& world) { BuildSandbox(world); }

}  // namespace korvane
