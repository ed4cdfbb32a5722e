/*
 * Builds what the players see and touch over the arena: movement buttons, life rows, level
 * banners, boss health bars, level dots and the switch countdown. Objects are hung under
 * scene.interface, and pointers to the ones the managers need go back in InterfaceParts. Red's
 * parts stand at the bottom; Blue's are their mirror at the top, turned by 180 degrees. The life
 * rows are left empty, and their icons and slots come from the templates registered here. The
 * canvas and both ships must be in the scene first, because the buttons take hold of the ships as
 * they are built.
 */
#include <functional>
#include <string>

#include "bosses/BossHealthBar.h"
#include "engine/animation_clip.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/layout_row.h"
#include "engine/text.h"
#include "engine/world.h"
#include "players/Life.h"
#include "players/Player.h"
#include "scenes/match/match_parts.h"

namespace korvane::match {

namespace {

constexpr const char* kBannerClip = "Match Level Display";
constexpr int kLevelDots = 10;
// Serves both as the image's size and as its object's scale, so a life is 9 x 9 = 81 units wide.
constexpr float kLifeScale = 9.0f;
constexpr float kDotsY = -800.0f;
constexpr float kHealthBarY = -775.0f;
constexpr glm::vec2 kHealthBarSize{420.0f, 10.0f};

// The banner pops in, stands, and fades away.
const kv::AnimationClip& BannerClip(kv::World& world) {
  kv::AnimationLibrary& library = kv::AnimationLibrary::ensure(world);
  // The clip is built for the first banner, and the other banners find it by name. Animators are
  // given its address, so the reference must be to the library's own clip, not to the local one
  // below.
  if (const kv::AnimationClip* clip = library.find(kBannerClip)) return *clip;
  kv::AnimationClip clip;
  clip.name = kBannerClip;
  clip.duration = 2.0f;
  kv::AnimationTrack scale;
  scale.property = kv::AnimatedProperty::Scale;
  // Overshoots to 1.15 at 0.25 s, settles at 1 by 0.4 s and holds there to the end.
  scale.keys = {{0.0f, glm::vec3(0.2f, 0.2f, 1.0f), kv::Interpolation::Ease},
                {0.25f, glm::vec3(1.15f, 1.15f, 1.0f), kv::Interpolation::Ease},
                {0.4f, glm::vec3(1.0f, 1.0f, 1.0f), kv::Interpolation::Linear},
                {2.0f, glm::vec3(1.0f, 1.0f, 1.0f), kv::Interpolation::Linear}};
  kv::AnimationTrack alpha;
  alpha.property = kv::AnimatedProperty::Alpha;
  // Fully visible at 0.2 s, just before the overshoot peaks; the fade fills the last half second
  // and ends with the clip.
  alpha.keys = {{0.0f, glm::vec3(0.0f), kv::Interpolation::Linear},
                {0.2f, glm::vec3(1.0f), kv::Interpolation::Linear},
                {1.5f, glm::vec3(1.0f), kv::Interpolation::Ease},
                {2.0f, glm::vec3(0.0f), kv::Interpolation::Linear}};
  clip.tracks = {scale, alpha};
  return library.add(std::move(clip));
}

kv::Image* BuildShipMoveButton(const ui::Kit& ui, kv::GameObject* parent, const char* name, glm::vec2 at, float angle,
                               bool pointsRight, Player* ship, bool moveRight) {
  // The listeners outlive this call, so they hold a Ref and ask it on each press; with the ship
  // gone a press does nothing.
  kv::Ref<Player> target = ship;
  return BuildMoveButton(ui, parent, name, at, angle, pointsRight, [target, moveRight](bool held) {
    if (Player* p = target.get()) moveRight ? p->MoveRight(held) : p->MoveLeft(held);
  });
}

kv::GameObject* BuildRow(const ui::Kit& ui, kv::GameObject* parent, const char* name, glm::vec2 at, float angle) {
  kv::GameObject* row = ui.Node(parent, name, at, angle);
  // Spacing 91 plus the counted 9 puts the centres 100 apart, which leaves 19 between icons 81
  // wide.
  auto* layout = row->add_component<kv::LayoutRow>();
  // The row counts each child at its unscaled 9 units: slots 100 apart, icons 81 wide.
  layout->spacing = 91.0f;
  return row;
}

// A level banner; it waits at scale 0 until the level manager plays it.
void BuildBanner(const ui::Kit& ui, kv::GameObject* parent, const char* name, glm::vec2 at, float angle,
                 kv::Color color, kv::Text*& text, kv::Animator*& animator) {
  kv::GameObject* object = ui.Node(parent, name, at, angle);
  object->transform().set_local_scale(0.0f);
  // text and animator are references to the caller's InterfaceParts fields, so this fills them in
  // place.
  text = ui.Outlined(object, "Level 1", 110.0f, color, 4.0f);
  animator = object->add_component<kv::Animator>();
  // Runs on game time, so the banner slows down when the game does.
  animator->unscaled_time = false;
  animator->add_state("Display", &BannerClip(ui.world()));
}

// A slim bar of what is left of the bosses by each player's level dots,
// Blue's turned to face Blue.
void BuildBossHealthBars(const ui::Kit& ui, kv::GameObject* parent) {
  // Sits on the parent, so it stays active while both bars are switched off.
  auto* bar = parent->add_component<BossHealthBar>();
  for (bool red : {true, false}) {
    kv::GameObject* root = ui.Node(parent, red ? "Boss Health Red" : "Boss Health Blue",
                                   {0.0f, red ? kHealthBarY : -kHealthBarY}, red ? 0.0f : 180.0f);
    ui.Panel(root, kHealthBarSize + glm::vec2(6.0f, 6.0f), ui::kNavy.with_alpha(0.8f), "");
    kv::Image* fill = ui.On(ui.layer() + 1).Panel(ui.Node(root, "Fill"), kHealthBarSize, kv::Color::white(), "");
    // Left is meant in the bar's own frame: Blue's root is turned, so Blue's bar empties towards
    // the screen's right.
    fill->fill_method = kv::FillMethod::Horizontal;
    fill->fill_origin = kv::FillOrigin::Left;
    root->set_active(false);
    // Red is added first, so sides holds Red, then Blue.
    bar->sides.push_back({root, fill});
  }
}

kv::GameObject* LifeImage(kv::World& w, kv::GameObject* parent, const char* name) {
  kv::GameObject* icon = w.create_object(name, parent);
  icon->transform().set_local_scale({kLifeScale, kLifeScale, 1.0f});
  return icon;
}

}  // namespace

kv::Image* BuildMoveButton(const ui::Kit& ui, kv::GameObject* parent, const std::string& name, glm::vec2 at,
                           float angle, bool pointsRight, std::function<void(bool held)> move) {
  kv::GameObject* object = ui.Node(parent, name, at, angle);
  kv::Image* image = ui.Panel(object, {220.0f, 140.0f}, kv::Color::white(), pointsRight ? "button_right" : "button_left");
  image->raycast_target = true;
  auto* button = object->add_component<kv::Button>();
  // Press and release must stay paired: without the second listener the move would stay held. Each
  // listener keeps its own copy of move.
  button->on_press.add_listener([move] { move(true); });
  button->on_release.add_listener([move] { move(false); });
  return image;
}

void RegisterLifeTemplates(kv::World& world) {
  world.register_template(kLifeTemplate, [](kv::World& w, kv::GameObject* parent) {
    const ui::Kit ui(w, kInterface);
    kv::GameObject* icon = LifeImage(w, parent, kLifeTemplate);
    // The last argument stacks the pieces from back to front: slot 0, shadow 1, icon 2, detail 3.
    ui.Panel(icon, {kLifeScale, kLifeScale}, kv::Color::white(), "life_red", 2);
    ui.Panel(w.create_object("Detail", icon), {kLifeScale, kLifeScale}, kv::Color::white(), "life_detail", 3);
    kv::GameObject* shadow = w.create_object("Shadow", icon);
    // In the icon's own units: at scale 9 the shadow falls 4.5 to the right and 4.5 down.
    shadow->transform().set_local_position({0.5f, -0.5f, 0.0f});
    ui.Panel(shadow, {kLifeScale, kLifeScale}, kv::Color::black(), "life_shadow", 1);
    icon->add_component<Life>();
    return icon;
  });
  world.register_template(kLifeBackgroundTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* slot = LifeImage(w, parent, kLifeBackgroundTemplate);
    ui::Kit(w, kInterface).Panel(slot, {kLifeScale, kLifeScale}, kv::Color::white(), "life_slot", 0);
    return slot;
  });
}

InterfaceParts BuildPlayerInterface(kv::World& world, MatchScene& scene) {
  const ui::Kit ui(world, kInterface);
  const ui::Kit text = ui.On(kInterface + 2);
  InterfaceParts p;
  scene.interface = world.create_object("Player Interface", scene.canvas);
  p.redControls = world.create_object("Red Controls", scene.interface);
  p.blueControls = world.create_object("Blue Controls", scene.interface);
  // Blue sits at the top, facing down: its right is the screen's left.
  p.redLeft = BuildShipMoveButton(ui, p.redControls, "Red Left", {-400.0f, -860.0f}, 0.0f, false, scene.red, false);
  p.redRight = BuildShipMoveButton(ui, p.redControls, "Red Right", {400.0f, -860.0f}, 0.0f, true, scene.red, true);
  p.blueLeft = BuildShipMoveButton(ui, p.blueControls, "Blue Left", {400.0f, 860.0f}, 180.0f, false, scene.blue, false);
  p.blueRight = BuildShipMoveButton(ui, p.blueControls, "Blue Right", {-400.0f, 860.0f}, 180.0f, true, scene.blue, true);

  p.redSlots = BuildRow(ui, scene.interface, "Red Lives Background", {0.0f, -860.0f}, 0.0f);
  p.redIcons = BuildRow(ui, scene.interface, "Red Lives", {0.0f, -860.0f}, 0.0f);
  p.blueSlots = BuildRow(ui, scene.interface, "Blue Lives Background", {0.0f, 860.0f}, 180.0f);
  p.blueIcons = BuildRow(ui, scene.interface, "Blue Lives", {0.0f, 860.0f}, 180.0f);

  // Level banner: one upright in the middle for a single player, one on
  // each player's side for two.
  BuildBanner(text, scene.interface, "Level Banner", {0.0f, 0.0f}, 0.0f, ui::kWhite, p.soloText, p.soloAnimator);
  BuildBanner(text, scene.interface, "Level Banner Blue", {0.0f, 260.0f}, 180.0f, ui::kBlueLight, p.blueText,
              p.blueAnimator);
  BuildBanner(text, scene.interface, "Level Banner Red", {0.0f, -260.0f}, 0.0f, ui::kRedLight, p.redText,
              p.redAnimator);

  // Under Red's engine flames, just above the lives.
  p.dotRow = ui.Node(scene.interface, "Level Dots", {0.0f, kDotsY});
  // Ten dots of 20 with gaps of 14 make a row 10 x 20 + 9 x 14 = 326 wide.
  p.dotRow->add_component<kv::LayoutRow>()->spacing = 14.0f;
  for (int i = 0; i < kLevelDots; ++i)
    p.dots.emplace_back(
        ui.Panel(ui.Node(p.dotRow, "Dot " + std::to_string(i + 1)), {20.0f, 20.0f}, kv::Color(1, 1, 1, 0.2f), "banner_dot"));
  p.dotRow->set_active(false);
  // Shares its place with the dots; both start hidden, so code that shows one must keep the other
  // hidden.
  p.endlessRow = ui.Node(scene.interface, "Endless Level", {0.0f, kDotsY});
  p.endlessText = text.Outlined(p.endlessRow, "1", 40.0f, ui::kWhite, 4.0f);
  p.endlessRow->set_active(false);

  BuildBossHealthBars(ui, scene.interface);

  p.countdown = world.create_object("Switch Countdown", scene.interface);
  // The texts start empty, so the countdown object can stay active with nothing to see.
  p.switchRed = text.Outlined(ui.Node(p.countdown, "Countdown Red", {-470.0f, -760.0f}), "", 44.0f, ui::kWhite, 4.0f);
  p.switchBlue =
      text.Outlined(ui.Node(p.countdown, "Countdown Blue", {470.0f, 760.0f}, 180.0f), "", 44.0f, ui::kWhite, 4.0f);
  return p;
}

}  // namespace korvane::match
