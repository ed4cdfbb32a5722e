/*
 * Registers the builder for the bonus life under kBonusLifeTemplate, the name the boss fight mode
 * is also given. Nothing is created at registration: each run of the builder makes a new object
 * under the given parent and hands its sprite and animator to the BonusLife on it.
 */
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "modes/BonusLife.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

void RegisterBonusLife(kv::World& world) {
  world.register_template(kBonusLifeTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* object = w.create_object(kBonusLifeTemplate, parent);
    auto* sprite = object->add_component<kv::SpriteRenderer>();
    sprite->set_sprite("heart");
    sprite->units_per_pixel = 8.0f;
    sprite->sorting_layer = 9;
    auto* box = object->add_component<kv::BoxCollider>();
    box->set_size({80.0f, 80.0f});
    auto* animator = object->add_component<kv::Animator>();
    // The pop follows the game's scaled time, so it slows and stops with the match.
    animator->unscaled_time = false;
    animator->add_state("Pop", "bonus_life_pop");
    auto* life = object->add_component<BonusLife>();
    life->colorList = {ui::kRed, ui::kHeartPink, ui::kWhite};
    life->sprites.emplace_back(sprite);
    life->transitionSpeed = 2.0f;
    life->speed = 220.0f;
    life->animator = animator;
    return object;
  });
}

}  // namespace korvane::main_scene
