/*
 * Creates the boss manager under the arena, fills its roster from the content and gives it the
 * ticket emitter, so the match's arena and projectile parent must exist first.
 */
#include "bosses/BossManager.h"
#include "bosses/BossTemplates.h"
#include "engine/particle_emitter.h"
#include "engine/world.h"
#include "scenes/match/match_parts.h"

namespace korvane {

BossManager* BuildRoster(kv::World& world, const MatchScene& match, const BossContent& content) {
  kv::GameObject* rosterObject = world.create_object("Boss Manager", match.arena);
  rosterObject->set_sibling_index(0);  // under the ships and the shots
  auto* roster = rosterObject->add_component<BossManager>();
  roster->projectileParent = match.projectiles;
  FillRoster(*roster, content);

  auto* tickets = world.create_object("Ticket Particles", match.arena)->add_component<kv::ParticleEmitter>();
  tickets->sprite = "ticket";
  tickets->size_start = 48.0f;
  tickets->size_end = 24.0f;
  // Angles from 60 to 120 degrees spread 30 to either side of straight up, and the gravity then
  // pulls the tickets back down.
  tickets->angle_min = 60.0f;
  tickets->angle_max = 120.0f;
  tickets->gravity = {0.0f, -900.0f};
  tickets->lifetime_min = 0.9f;
  tickets->lifetime_max = 1.3f;
  tickets->sorting_layer = match::kInterface;
  roster->ticketParticle = tickets;
  return roster;
}

}  // namespace korvane
