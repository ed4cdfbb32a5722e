/*
 * Fills a world with the sprite load for the drawing benchmark: the drawing services are installed
 * first, then the groups and their sprites are made, with places, angles and layers taken from the
 * world's own random source.
 */
#include "sprite_field.h"

#include <cstdlib>

#include "engine/drawing_setup.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

namespace kv::bench {

void populate_sprite_field(World& world) {
  World::Scope scope(world);
  if (!install_drawing(world, KORVANE_DATA_DIR).empty()) std::abort();
  Random& random = world.random();
  for (int g = 0; g < 40; ++g) {
    GameObject* group = world.create_object("group");
    for (int i = 0; i < 50; ++i) {
      GameObject* o = world.create_object("sprite", group);
      o->transform().set_local_position(glm::vec2{random.range(-520.0f, 520.0f), random.range(-940.0f, 940.0f)});
      o->transform().set_local_angle(random.range(0.0f, 360.0f));
      auto* s = o->add_component<SpriteRenderer>();
      // Even and odd siblings alternate, 25 of each sprite in a group.
      s->sprite = (i % 2 == 0) ? "ship_red" : "ship_blue";
      s->units_per_pixel = 2;
      s->sorting_layer = random.range(0, 4);
      s->order_in_layer = random.range(0, 10);
    }
  }
}

}  // namespace kv::bench
