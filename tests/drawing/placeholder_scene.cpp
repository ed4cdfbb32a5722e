/*
 * Builds a demonstration scene from engine components and leaves a small meter component behind to
 * animate part of it. The builder enters the world's scope, installs the drawing services, then
 * creates its objects under one canvas. Sprite names are looked up in the renderer before use, so
 * the services have to come first. After the build, the meter rewrites two fill amounts on update,
 * the button's listener rewrites the counter text, and the animator and emitter run from the
 * settings given here. Links that outlast the build are held as Ref, and their users test them for
 * null.
 */
#include "placeholder_scene.h"

#include <cmath>
#include <string>

#include "engine/animation_clip.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/draw_list.h"
#include "engine/drawing_setup.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/layout_row.h"
#include "engine/particle_emitter.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/world.h"

#ifndef KORVANE_SCENES_DATA_DIR
// The guard lets a build pass its own directory; this relative fallback applies only without one.
#define KORVANE_SCENES_DATA_DIR "data"
#endif

namespace kv {

namespace {

// Sweeps the demo bars and the ring on real time, so they move in a paused world too.
class PlaceholderMeter : public Component {
 public:
  // Either link may be empty: update() tests the two separately, so a meter with just a bar or
  // just a ring also works.
  Ref<Image> bar;
  Ref<Image> ring;

 protected:
  void update() override {
    const float t = static_cast<float>(world().time().unscaled_time);
    // The sine swings between -1 and 1, so halving and shifting it keeps the fill within 0 to 1.
    // At t = 0 the bar is half full, and one swing takes 2*pi / 1.5, about 4.2 seconds.
    if (Image* b = bar.get()) b->fill_amount = 0.5f + 0.5f * std::sin(t * 1.5f);
    // The remainder wraps at 1, so the ring fills in 2.5 seconds and then drops back to empty; at
    // t = 3 the product is 1.2 and the fill 0.2.
    if (Image* r = ring.get()) r->fill_amount = std::fmod(t * 0.4f, 1.0f);
  }
};

// Gives false when the renderer, its sprite source or the named sprite is absent. The order of the
// tests matters, as each one guards the pointer used by the next.
bool has_sprite(World& world, const char* name) {
  const Renderer* r = world.service<Renderer>();
  return r != nullptr && r->sprites() != nullptr && r->sprites()->find(name) != nullptr;
}

// Places the text relative to its parent and returns the component, so callers can go on to set
// colours and outlines. Layer 10 puts it above the sparks on layer 5 and the backdrop on layer
// -10.
Text* label(World& world, GameObject* parent, const char* name, std::string value, float size, glm::vec2 at) {
  GameObject* o = world.create_object(name, parent);
  o->transform().set_local_position(at);
  Text* t = o->add_component<Text>();
  t->text = std::move(value);
  t->font_size = size;
  t->sorting_layer = 10;
  return t;
}

}  // namespace

void build_placeholder_scene(World& world) {
  World::Scope scope(world);
  // Components below are configured after add_component(), so this scope lasts to the end of the
  // function: the objects come alive together, with their fields and links already filled in.
  World::BuildScope build(world);
  // Has to precede the has_sprite() calls, which look for the Renderer service and its sprites.
  install_drawing(world, KORVANE_SCENES_DATA_DIR);
  Renderer::ensure(world).clear_color = Color::from_hex("#0b0a24");

  GameObject* canvas = world.create_object("Placeholder Canvas");

  // A violet glow band behind everything, the far end of the palette.
  {
    GameObject* band = world.create_object("Backdrop", canvas);
    Image* image = band->add_component<Image>();
    image->size = {1080, 900};
    image->color = Color::from_hex("#1d1442");
    // Purely decorative images in this scene switch raycast_target off; the button's image keeps
    // the default.
    image->raycast_target = false;
    image->sorting_layer = -10;
  }

  Text* title = label(world, canvas, "Title", "KORVANE", 120, {0, 760});
  title->color = Color::from_hex("#7df9ff");
  title->outline_width = 6;
  title->outline_color = Color::from_hex("#1d1442");
  label(world, canvas, "Subtitle", "drawing check", 44, {0, 650})->color = Color::from_hex("#4da6ff");

  // The two ships, Blue turned to face down, with a gentle pulse on Red.
  GameObject* red = world.create_object("Ship Red", canvas);
  red->transform().set_local_position(glm::vec2{0, -600});
  red->add_component<SpriteRenderer>()->sprite = has_sprite(world, "ship_red") ? "ship_red" : "";
  auto* pulse = red->add_component<Animator>();
  pulse->add_state("Pulse", std::string("pulse"));
  // Names the state added just above, so the two strings must stay equal.
  pulse->default_state = "Pulse";

  GameObject* blue = world.create_object("Ship Blue", canvas);
  blue->transform().set_local_position(glm::vec2{0, 480});
  blue->add_component<SpriteRenderer>()->sprite = has_sprite(world, "ship_blue") ? "ship_blue" : "";

  // A row of small ships to show layout rows and sorting on one line.
  {
    GameObject* row = world.create_object("Row", canvas);
    row->transform().set_local_position(glm::vec2{0, 300});
    auto* layout = row->add_component<LayoutRow>();
    // Five cells of 120 with four gaps of 30 take 720 units, which fits the width of 900.
    layout->size = {900, 120};
    layout->spacing = 30;
    for (int i = 0; i < 5; ++i) {
      GameObject* cell = world.create_object("Cell " + std::to_string(i), row);
      Image* image = cell->add_component<Image>();
      image->size = {120, 120};
      // The cast keeps the division from truncating to whole numbers: cell 0 is pure red, cell 2
      // lies half way, cell 4 is pure blue. Changing the number of cells means changing the
      // divisor too.
      image->color = Color::lerp(Color::from_hex("#ff4d5e"), Color::from_hex("#4da6ff"), static_cast<float>(i) / 4.0f);
      image->raycast_target = false;
    }
  }

  // The tap counter: a button, its label, and a text that counts the clicks.
  Text* counter = label(world, canvas, "Counter", "Taps: 0", 64, {0, 40});
  counter->color = Color::white();
  {
    GameObject* button_object = world.create_object("Tap Button", canvas);
    button_object->transform().set_local_position(glm::vec2{0, -140});
    Image* image = button_object->add_component<Image>();
    image->size = {520, 150};
    image->color = Color::from_hex("#ff4d5e");
    if (has_sprite(world, "button")) image->sprite = "button";
    Button* button = button_object->add_component<Button>();
    button->pressed_color = Color::rgb8(150, 150, 150);
    // A child of the button, so its position is relative to the button and it moves along with it.
    Text* caption = label(world, button_object, "Caption", "TAP ME", 64, {0, 0});
    caption->color = Color::white();
    // The listener outlives this function, so the count lives on the heap and the captured shared
    // pointer keeps it there.
    auto clicks = std::make_shared<int>(0);
    Ref<Text> counter_ref = counter;
    button->on_click.add_listener([clicks, counter_ref] {
      ++*clicks;
      // The count has already gone up by now; if the text is gone, just the display is skipped.
      if (Text* t = counter_ref.get()) t->text = "Taps: " + std::to_string(*clicks);
    });
  }

  // A reload bar and a radial timer driven by the meter component.
  auto* meter = canvas->add_component<PlaceholderMeter>();
  {
    GameObject* back = world.create_object("Bar Back", canvas);
    back->transform().set_local_position(glm::vec2{-120, -330});
    Image* b = back->add_component<Image>();
    b->size = {560, 40};
    b->color = Color::from_hex("#2a2060");
    b->raycast_target = false;
    // A child of the back plate with the same size and no offset, so the plate shows through
    // exactly where the fill is missing.
    GameObject* fill = world.create_object("Bar Fill", back);
    Image* f = fill->add_component<Image>();
    f->size = {560, 40};
    f->color = Color::from_hex("#ffb347");
    f->fill_method = FillMethod::Horizontal;
    f->raycast_target = false;
    meter->bar = f;

    GameObject* ring = world.create_object("Ring", canvas);
    ring->transform().set_local_position(glm::vec2{300, -330});
    Image* r = ring->add_component<Image>();
    r->size = {120, 120};
    r->color = Color::from_hex("#7df9ff");
    r->fill_method = FillMethod::Radial360;
    r->fill_origin = FillOrigin::Top;
    r->raycast_target = false;
    meter->ring = r;
  }

  // A burst of sparks every second, on real time.
  {
    GameObject* sparks = world.create_object("Sparks", canvas);
    // The same spot as the red ship, so the sparks spring from it.
    sparks->transform().set_local_position(glm::vec2{0, -600});
    auto* emitter = sparks->add_component<ParticleEmitter>();
    if (has_sprite(world, "spark")) emitter->sprite = "spark";
    emitter->burst_count = 40;
    emitter->burst_interval = 1.0f;
    emitter->looping = true;
    emitter->play_on_awake = true;
    emitter->unscaled_time = true;
    emitter->speed_min = 250;
    emitter->speed_max = 650;
    emitter->lifetime_min = 0.6f;
    // The longest life equals the burst interval, so the sparks of one burst are running out as
    // the next one starts.
    emitter->lifetime_max = 1.0f;
    emitter->size_start = 22;
    emitter->size_end = 4;
    emitter->gravity = {0, -500};
    emitter->color_start = Color::from_hex("#ffb347");
    emitter->color_end = Color::from_hex("#ff4d5e").with_alpha(0.0f);
    emitter->sorting_layer = 5;
    // One burst at once, so a first-frame screenshot already shows sparks.
    emitter->emit(emitter->burst_count);
  }
}

}  // namespace kv
