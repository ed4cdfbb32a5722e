// Who hits whom: the teams of the collision registry, the one walk every
// hitter shares, and the type index that lists shots without a world scan.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/TypeIndex.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/BonusLife.h"
#include "weapons/Projectile.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A body that counts the shots it took.
class Body : public Damagable {
 public:
  int hits = 0;
  void GetHit(Projectile* projectile) override {
    ++hits;
    if (projectile != nullptr) projectile->HitTarget();
  }
  using Damagable::GetHit;
};

// A shot whose scan the test runs, remembering every box it touched.
class Probe : public Projectile {
 public:
  using Projectile::CollisionScan;
  std::vector<std::string> touched;
  void ColliderIntersects(kv::BoxCollider* collider) override {
    touched.push_back(collider->game_object().name());
    Projectile::ColliderIntersects(collider);
  }
};

struct Arena {
  kv::World world;
  kv::World::Scope scope{world};
  ColliderManager* colliders = nullptr;
  float nextX = -450.0f;
  // Boss shots test nothing in the middle band, player shots nothing near
  // their own edge; the bodies stand where the shot in question tests.
  float y = 0.0f;

  Arena() { colliders = world.create_object("Colliders")->add_component<ColliderManager>(); }

  // A body of 60 units square, each one beside the last; registered unless
  // it is a copy that only the other device's reports may hurt.
  Body* Add(const char* name, const char* tag, std::vector<std::string> opponents, bool registered = true) {
    kv::GameObject* o = world.create_object(name);
    o->set_tag(tag);
    o->transform().set_local_position({nextX, y, 0.0f});
    nextX += 150.0f;
    o->add_component<kv::BoxCollider>()->set_size({60.0f, 60.0f});
    auto* body = o->add_component<Body>();
    body->opponentTags = std::move(opponents);
    if (registered) colliders->AddCollider(o->get_component<kv::BoxCollider>());
    return body;
  }

  // A shot of `owner` with `tag`, set up over `target`.
  Probe* Shoot(ProjectileOwner owner, const char* tag, const Body& target) {
    kv::GameObject* o = world.create_object("Shot");
    o->set_tag(tag);
    o->transform().set_local_position(target.transform().local_position());
    auto* box = o->add_component<kv::BoxCollider>();
    box->set_size({10.0f, 10.0f});
    auto* shot = o->add_component<Probe>();
    shot->coll = box;
    shot->Setup(owner, ProjectileMovement::Forward, nullptr, 0.0f, kv::Color::white(), false, 0.0f, 1.0f);
    return shot;
  }
};

const std::vector<std::string> kBossTags = {"Projectile_Player_R", "Projectile_Player_B", "Projectile_Player", "Forced"};

// The arenas of the modes, with the tag lists each mode gives its bodies.
void Build(Arena& a, const std::string& mode) {
  if (mode == "campaign 1p") {
    a.Add("Player Red", "Player", {"Projectile_Boss"});
    a.Add("Player Blue", "Player", {"Projectile_Boss"}, false);  // Blue stays out of a solo match
    a.Add("Boss", "Boss", kBossTags);
  } else if (mode == "campaign 2p") {
    a.Add("Player Red", "Player", {"Projectile_Boss"});
    a.Add("Player Blue", "Player", {"Projectile_Boss"});
    a.Add("Boss", "Boss", kBossTags);
  } else if (mode == "versus") {
    a.Add("Player Red", "Player", {"Projectile_Player_B"});
    a.Add("Player Blue", "Player", {"Projectile_Player_R"});
  } else if (mode == "online host") {
    // The host plays Red; its bosses take only its own ship's shots, and the
    // other device's ship is a copy hurt only by reports.
    a.Add("Player Red Online(Clone)", "Player", {"Projectile_Boss"});
    a.Add("Player Blue Online(Clone)", "Player", {"Forced"}, false);
    a.Add("Boss", "Boss", {"Projectile_Player_R", "Projectile_Player", "Forced"});
  } else if (mode == "online joiner") {
    a.Add("Player Red Online(Clone)", "Player", {"Forced"}, false);
    a.Add("Player Blue Online(Clone)", "Player", {"Projectile_Boss"});
    a.Add("Boss", "Boss", {"Projectile_Player_B", "Projectile_Player", "Forced"});
  }
}

Body* Named(Arena& a, const std::string& name) {
  kv::GameObject* o = a.world.find(name);
  return o != nullptr ? o->get_component<Body>() : nullptr;
}

TEST(Teams, WhichShotHitsWhichBodyInEveryMode) {
  using O = ProjectileOwner;
  struct Case {
    const char* mode;
    O owner;
    const char* tag;
    const char* target;
    bool touched;  // the scan reaches the box at all
    bool hurt;     // the body takes the hit
  };
  const char* R = "Projectile_Player_R";
  const char* B = "Projectile_Player_B";
  const char* X = "Projectile_Boss";
  const std::vector<Case> cases = {
      {"campaign 1p", O::PlayerRed, R, "Boss", true, true},
      {"campaign 1p", O::PlayerRed, R, "Player Red", false, false},  // never its own ship
      {"campaign 1p", O::Boss, X, "Player Red", true, true},
      {"campaign 1p", O::Boss, X, "Boss", false, false},          // boss shots pass through bosses
      {"campaign 1p", O::Boss, X, "Player Blue", false, false},   // not registered
      {"campaign 2p", O::PlayerBlue, B, "Boss", true, true},
      {"campaign 2p", O::PlayerBlue, B, "Player Blue", false, false},
      {"campaign 2p", O::PlayerRed, R, "Player Blue", true, false},  // overlaps the partner harmlessly
      {"campaign 2p", O::PlayerBlue, B, "Player Red", true, false},
      {"campaign 2p", O::Boss, X, "Player Blue", true, true},
      {"versus", O::PlayerRed, R, "Player Blue", true, true},
      {"versus", O::PlayerBlue, B, "Player Red", true, true},
      {"versus", O::PlayerRed, R, "Player Red", false, false},
      {"versus", O::PlayerBlue, B, "Player Blue", false, false},
      {"online host", O::PlayerRed, R, "Boss", true, true},
      {"online host", O::PlayerBlue, B, "Boss", true, false},  // the other device decides that hit
      {"online host", O::Boss, X, "Player Red Online(Clone)", true, true},
      {"online host", O::PlayerRed, R, "Player Red Online(Clone)", false, false},
      {"online host", O::PlayerRed, R, "Player Blue Online(Clone)", false, false},  // not registered here
      {"online joiner", O::PlayerBlue, B, "Boss", true, true},
      {"online joiner", O::PlayerRed, R, "Boss", true, false},
      {"online joiner", O::Boss, X, "Player Blue Online(Clone)", true, true},
      {"online joiner", O::PlayerBlue, B, "Player Blue Online(Clone)", false, false},
  };
  for (const Case& c : cases) {
    Arena a;
    a.y = c.owner == O::Boss ? 600.0f : 0.0f;
    Build(a, c.mode);
    Body* target = Named(a, c.target);
    ASSERT_NE(target, nullptr) << c.mode << ": " << c.target;
    Probe* shot = a.Shoot(c.owner, c.tag, *target);
    shot->CollisionScan();
    const std::string what = std::string(c.mode) + ": " + c.tag + " over " + c.target;
    EXPECT_EQ(shot->touched.size(), c.touched ? 1u : 0u) << what;
    EXPECT_EQ(target->hits, c.hurt ? 1 : 0) << what;
    EXPECT_EQ(shot->stopDetection, c.hurt) << what << ": a hit ends the shot";
  }
}

TEST(Teams, ReportedHitsReachOnlyTheCopiesThatListThem) {
  Arena a;
  Build(a, "online host");
  Body* copy = Named(a, "Player Blue Online(Clone)");
  Body* own = Named(a, "Player Red Online(Clone)");
  ColliderHit_MissingProjectile(*copy, "Forced");
  ColliderHit_MissingProjectile(*own, "Forced");
  ColliderHit_MissingProjectile(*copy, "Projectile_Boss");
  EXPECT_EQ(copy->hits, 1);
  EXPECT_EQ(own->hits, 0);
  // A shot re-tagged for a report is taken under its new tag.
  Probe* shot = a.Shoot(ProjectileOwner::Boss, "Projectile_Boss", *copy);
  shot->SetTag("Forced");
  copy->ColliderHit(shot->coll);
  EXPECT_EQ(copy->hits, 2);
  EXPECT_EQ(shot->game_object().tag(), "Forced");
}

TEST(Teams, TagListsKeepTheirTeamsThroughEveryChange) {
  OpponentTags tags = {"Projectile_Boss"};
  EXPECT_EQ(tags.teams(), Bit(Team::Boss));
  tags.push_back("Forced");
  EXPECT_TRUE(tags.Accepts(Team::Forced));
  tags = std::vector<std::string>{"Projectile_Player_B", "Projectile_Player_R"};
  EXPECT_EQ(tags.teams(), Team::Red | Team::Blue);
  EXPECT_FALSE(tags.Accepts(Team::Boss));
  tags.clear();
  EXPECT_EQ(tags.teams(), 0u);
  // A tag no team stands for is kept as written but hurts nothing.
  tags = {"Projectile_Somebody"};
  EXPECT_EQ(tags.size(), 1u);
  EXPECT_FALSE(tags.Accepts(TeamOfTag("Projectile_Somebody")));
}

TEST(ColliderManager, ForEachHitVisitsTheOverlappingBoxesOfTheAskedTeamsInOrder) {
  Arena a;
  // Every kind of body on one spot, registered in this order.
  struct Registered {
    const char* name;
    const char* tag;
    Team team;  // None: from the object
  };
  const std::vector<Registered> bodies = {
      {"Player Red", "Player", Team::None},  {"Boss", "Boss", Team::None},
      {"Player Blue", "Player", Team::None}, {"Shield", "Projectile_Player_R", Team::Barrier},
      {"Rock", "Untagged", Team::None},       {"Far", "Boss", Team::None},
  };
  for (const Registered& r : bodies) {
    kv::GameObject* o = a.world.create_object(r.name);
    o->set_tag(r.tag);
    if (std::string(r.name) == "Far") o->transform().set_local_position({500.0f, 0.0f, 0.0f});
    o->add_component<kv::BoxCollider>()->set_size({40.0f, 40.0f});
    a.colliders->AddCollider(o->get_component<kv::BoxCollider>(), r.team);
  }
  const kv::Bounds spot{{-5.0f, -5.0f}, {5.0f, 5.0f}};
  auto visited = [&](Teams teams) {
    std::string out;
    a.colliders->ForEachHit(spot, teams, [&](kv::BoxCollider& box, const ColliderManager::Entry& e) {
      out += box.game_object().name() + "=" + ToString(e.team) + ";";
    });
    return out;
  };
  EXPECT_EQ(visited(teams::kShips), "Player Red=Red;Player Blue=Blue;") << "special attacks and collectables";
  EXPECT_EQ(visited(teams::kBodies & ~Bit(Team::Boss)), "Player Red=Red;Player Blue=Blue;Shield=Barrier;Rock=Other;")
      << "boss shots";
  EXPECT_EQ(visited(teams::kBodies & ~teams::kRedShips), "Boss=Boss;Player Blue=Blue;Shield=Barrier;Rock=Other;")
      << "Red's shots";
  EXPECT_EQ(visited(0), "");

  // A destroyed box is skipped until it is purged; a box that leaves the
  // registry during the walk (an exploding ship) does not cost the box that
  // slides into its place its visit.
  a.world.destroy(a.world.find("Boss"));
  a.world.step(kDt);
  std::string order;
  a.colliders->ForEachHit(spot, teams::kBodies, [&](kv::BoxCollider& box, const ColliderManager::Entry& e) {
    order += box.game_object().name() + ";";
    EXPECT_EQ(e.get(), &box);
    if (e.team == Team::Blue) a.colliders->RemoveCollider(a.world.find("Player Red")->get_component<kv::BoxCollider>());
    if (e.team == Team::Red || e.team == Team::Blue) a.colliders->RemoveCollider(&box);
  });
  EXPECT_EQ(order, "Player Red;Player Blue;Shield;Rock;");
  EXPECT_EQ(visited(teams::kBodies), "Shield=Barrier;Rock=Other;");
}

// The registry keeps the boxes' world bounds side by side for its walks; each
// change below, made between two walks with no frame in between, must show in
// the second walk.
TEST(ColliderManager, ForEachHitSeesEveryChangeOfARegisteredBoxAtOnce) {
  struct Case {
    const char* change;
    std::function<void(Arena&, kv::GameObject& parent, kv::BoxCollider& box)> apply;
    bool hit;  // whether a walk over the spot then meets the box
  };
  const std::vector<Case> cases = {
      {"nothing", [](Arena&, kv::GameObject&, kv::BoxCollider&) {}, true},
      {"its own move",
       [](Arena&, kv::GameObject&, kv::BoxCollider& box) { box.transform().set_local_position({300.0f, 0.0f, 0.0f}); },
       false},
      {"its parent's move",
       [](Arena&, kv::GameObject& parent, kv::BoxCollider&) { parent.transform().set_local_position({0.0f, 300.0f, 0.0f}); },
       false},
      {"its parent's scale",
       [](Arena&, kv::GameObject& parent, kv::BoxCollider&) { parent.transform().set_local_scale(0.01f); }, false},
      {"a new parent far away",
       [](Arena& a, kv::GameObject&, kv::BoxCollider& box) {
         kv::GameObject* far = a.world.create_object("Far");
         far->transform().set_local_position({-400.0f, 0.0f, 0.0f});
         box.game_object().set_parent(far);
       },
       false},
      {"a smaller size", [](Arena&, kv::GameObject&, kv::BoxCollider& box) { box.set_size({2.0f, 2.0f}); }, false},
      {"an offset", [](Arena&, kv::GameObject&, kv::BoxCollider& box) { box.set_offset({100.0f, 0.0f}); }, false},
      {"its removal", [](Arena& a, kv::GameObject&, kv::BoxCollider& box) { a.colliders->RemoveCollider(&box); }, false},
      {"its destruction",
       [](Arena& a, kv::GameObject&, kv::BoxCollider& box) {
         a.world.destroy(&box);
         a.world.step(kDt);
       },
       false},
      {"the list cleared by hand", [](Arena& a, kv::GameObject&, kv::BoxCollider&) { a.colliders->entityColliders.clear(); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Arena a;
    kv::GameObject* parent = a.world.create_object("Parent");
    kv::GameObject* o = a.world.create_object("Rock", parent);
    kv::BoxCollider* box = o->add_component<kv::BoxCollider>();
    box->set_size({40.0f, 40.0f});
    a.colliders->AddCollider(box);
    const kv::Bounds spot{{10.0f, 10.0f}, {15.0f, 15.0f}};  // inside the box's corner
    auto hits = [&] {
      int n = 0;
      a.colliders->ForEachHit(spot, teams::kBodies, [&](kv::BoxCollider&, const ColliderManager::Entry&) { ++n; });
      return n;
    };
    ASSERT_EQ(hits(), 1);
    c.apply(a, *parent, *box);
    EXPECT_EQ(hits(), c.hit ? 1 : 0);
  }

  // A box listed by hand after the registry woke, and one moved into the
  // spot by the visit of another within the same walk.
  Arena a;
  auto make = [&](const char* name, float x) {
    kv::GameObject* o = a.world.create_object(name);
    o->transform().set_local_position({x, 0.0f, 0.0f});
    kv::BoxCollider* box = o->add_component<kv::BoxCollider>();
    box->set_size({40.0f, 40.0f});
    return box;
  };
  kv::BoxCollider* first = make("First", 0.0f);
  kv::BoxCollider* second = make("Second", 300.0f);
  a.colliders->AddCollider(first);
  a.colliders->AddCollider(second);
  const kv::Bounds spot{{-5.0f, -5.0f}, {5.0f, 5.0f}};
  std::string order;
  auto walk = [&](auto&& then) {
    order.clear();
    a.colliders->ForEachHit(spot, teams::kBodies, [&](kv::BoxCollider& box, const ColliderManager::Entry&) {
      order += box.game_object().name() + ";";
      then(box);
    });
    return order;
  };
  auto pull = [&](kv::BoxCollider& box) {
    if (&box == first) second->transform().set_local_position({0.0f, 0.0f, 0.0f});
  };
  EXPECT_EQ(walk(pull), "First;Second;");
  a.colliders->entityColliders.emplace_back(make("Listed", 10.0f));
  EXPECT_EQ(walk([](kv::BoxCollider&) {}), "First;Second;Listed;");
}

TEST(TypeIndex, ListsComponentsFromWakingToDestructionInTheOrderTheyWoke) {
  kv::World world;
  kv::World::Scope scope(world);
  auto names = [&] {
    std::string out;
    const TypeIndex::View<Projectile> shots = TypeIndex::Of(world).All<Projectile>();
    for (std::size_t i = 0; i < shots.size(); ++i) out += shots[i]->game_object().name() + ";";
    return out;
  };
  auto shot = [&](const char* name, kv::GameObject* parent = nullptr) {
    kv::GameObject* o = world.create_object(name, parent);
    return o->add_component<Projectile>();
  };
  shot("A");
  Projectile* b = shot("B");
  kv::GameObject* hidden = world.create_object("Hidden");
  hidden->set_active(false);
  shot("C", hidden);  // wakes when its object first shows
  shot("D");
  EXPECT_EQ(names(), "A;B;D;");
  hidden->set_active(true);
  EXPECT_EQ(names(), "A;B;D;C;");

  // A destroyed shot stays listed until the end of its frame, as it stays
  // in the world; the list readers skip it by its flag.
  world.destroy(&b->game_object());
  EXPECT_EQ(names(), "A;B;D;C;");
  world.step(kDt);
  EXPECT_EQ(names(), "A;D;C;");
  world.destroy(b == nullptr ? nullptr : world.find("D")->get_component<Projectile>());
  world.step(kDt);
  EXPECT_EQ(names(), "A;C;") << "a component removed on its own leaves the list too";

  // A bonus life is listed as a bonus life and as a collectable.
  kv::GameObject* life = world.create_object("Life");
  life->add_component<BonusLife>();
  EXPECT_EQ(TypeIndex::Of(world).Count<BonusLife>(), 1u);
  EXPECT_EQ(TypeIndex::Of(world).Count<Collectable>(), 1u);
  EXPECT_EQ(TypeIndex::Of(world).Count<Projectile>(), 2u);
  world.destroy(life);
  world.step(kDt);
  EXPECT_EQ(TypeIndex::Of(world).Count<BonusLife>(), 0u);
  EXPECT_EQ(TypeIndex::Of(world).Count<Collectable>(), 0u);
}

TEST(TypeIndex, AReloadedSceneLeavesNothingListed) {
  kv::World world;
  kv::World::Scope scope(world);
  world.register_scene(1, [](kv::World& w) {
    for (int i = 0; i < 3; ++i) w.create_object("Shot")->add_component<Projectile>();
  });
  world.load_scene_now(1);
  EXPECT_EQ(TypeIndex::Of(world).Count<Projectile>(), 3u);
  world.load_scene(1);
  world.step(kDt);
  EXPECT_EQ(TypeIndex::Of(world).Count<Projectile>(), 3u) << "the new scene's three, not six";
}

}  // namespace
