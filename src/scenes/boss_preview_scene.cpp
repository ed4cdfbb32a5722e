/*
 * Lets a developer watch one chosen boss in a match scene. ParseBossPreviewChoice turns the
 * option's text into a kind and a number, and BuildBossPreview checks that choice against the
 * loaded roster, builds the match and sets up a sandbox mode. A director component then waits for
 * the level to start, spawns the boss, and spawns it again each time the list of current bosses
 * has emptied.
 */
#include "scenes/boss_preview_scene.h"

#include <charconv>

#include "bosses/Boss.h"
#include "bosses/BossContent.h"
#include "bosses/BossManager.h"
#include "bosses/BossTemplates.h"
#include "core/GameModeManager.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/particle_emitter.h"
#include "engine/world.h"
#include "scenes/sandbox_mode.h"

namespace korvane {

namespace {

// Accepts the text just when the whole of it is one int. "12a" stops at the 'a' and is refused, as
// are an empty text and a value too large for int. "-3" does pass, so callers check the range.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Spawns the chosen boss once the ships are in and the level runs, lets it
// fire, and brings it back after it died.
class BossPreviewDirector : public kv::Component {
 public:
  BossPreviewChoice choice;
  // An index into the roster's daily list, not the boss id; it stays -1 when no entry matches the
  // choice.
  int dailyIndex = -1;
  kv::Ref<BossManager> roster;
  kv::Ref<GameMode> mode;
  float respawnDelay = 2.0f;

 protected:
  void start() override { start_routine(Run()); }

 private:
  kv::Routine Run() {
    co_await kv::wait_until([this] { return mode && mode->levelStarted; });
    for (;;) {
      Spawn();
      // A roster that is gone also ends this wait. Spawn then does nothing, and the delay below is
      // what keeps the loop from running without a pause.
      co_await kv::wait_until([this] { return !roster || roster->currentBosses.empty(); });
      co_await kv::wait(respawnDelay);
    }
  }

  // Daily goes by list index, while the other two kinds pass the number from the choice. Shooting
  // is allowed again after every spawn.
  void Spawn() {
    BossManager* r = roster.get();
    if (r == nullptr) return;
    switch (choice.kind) {
      case BossPreviewChoice::Kind::Campaign: r->SpawnBoss(choice.number); break;
      case BossPreviewChoice::Kind::Daily: r->SpawnBossDaily(dailyIndex); break;
      case BossPreviewChoice::Kind::Random: r->SpawnBossRandom(choice.number); break;
    }
    r->AllowShoot(true);
  }
};

}  // namespace

std::optional<BossPreviewChoice> ParseBossPreviewChoice(std::string_view text, std::string* error) {
  // Gives the caller one prefixed line if it passed somewhere to put it; error may be null.
  auto fail = [&](const std::string& why) -> std::optional<BossPreviewChoice> {
    if (error != nullptr) *error = "--boss-preview: " + why;
    return std::nullopt;
  };
  BossPreviewChoice choice;
  std::string_view number = text;
  // "daily:7" leaves "7" to be read as a number, and "daily:" leaves nothing and fails. Text
  // without a known prefix is read as a campaign level.
  if (text.starts_with("daily:")) {
    choice.kind = BossPreviewChoice::Kind::Daily;
    number.remove_prefix(6);
  } else if (text.starts_with("random:")) {
    choice.kind = BossPreviewChoice::Kind::Random;
    number.remove_prefix(7);
  }
  const std::optional<int> n = Number(number);
  if (!n) return fail("expected N, daily:N or random:LEVEL, got \"" + std::string(text) + "\"");
  choice.number = *n;
  switch (choice.kind) {
    case BossPreviewChoice::Kind::Campaign:
      if (*n < 1 || *n > 10) return fail("campaign level " + std::to_string(*n) + " is not in 1..10");
      break;
    case BossPreviewChoice::Kind::Daily:
      if (*n < 1) return fail("daily boss id " + std::to_string(*n) + " is not 1 or more");
      break;
    case BossPreviewChoice::Kind::Random:
      if (*n < 1 || *n > 100) return fail("endless level " + std::to_string(*n) + " is not in 1..100");
      break;
  }
  return choice;
}

// The parser knows just fixed ranges, so the choice is checked again here against the loaded
// content: level 10 passes the parser but is refused if the campaign roster has 8 entries. Every
// check comes before the match scene is built, so a bad choice adds nothing to the world.
BossPreviewScene BuildBossPreview(kv::World& world, const BossPreviewChoice& choice,
                                  const std::filesystem::path& dataDir) {
  std::string error;
  std::optional<BossContent> content = BossContent::Load(dataDir, &error);
  if (!content) throw ContentError(error);
  if (choice.kind == BossPreviewChoice::Kind::Campaign &&
      (choice.number < 1 || choice.number > static_cast<int>(content->roster.campaign.size())))
    throw ContentError("--boss-preview: the roster has no campaign level " + std::to_string(choice.number));
  int dailyIndex = -1;  // the entry of the daily list that names the chosen boss
  // Daily entries name bosses, so each is looked up to compare its id; names that are not found
  // are skipped. If several entries match, the last one wins.
  for (std::size_t i = 0; i < content->roster.daily.size(); ++i)
    if (const BossDef* b = content->FindBoss(content->roster.daily[i].boss); b != nullptr && b->id == choice.number)
      dailyIndex = static_cast<int>(i);
  if (choice.kind == BossPreviewChoice::Kind::Daily && dailyIndex < 0)
    throw ContentError("--boss-preview: no daily boss has id " + std::to_string(choice.number));

  BossPreviewScene scene;
  scene.match = BuildMatchScene(world, dataDir);
  // The content is moved into the library here, so later steps must use library.content. The daily
  // index was worked out earlier for the same reason.
  BossLibrary& library = RegisterBossTemplates(world, std::move(*content));


  kv::World::BuildScope build(world);
  scene.roster = BuildRoster(world, scene.match, library.content);

  kv::GameObject* managers = world.create_object("Boss Preview");
  scene.mode = managers->add_component<SandboxMode>();
  scene.mode->startLives = scene.match.content.startLives;
  scene.mode->bossHealthModifier = 1.8f;
  scene.mode->title = choice.kind == BossPreviewChoice::Kind::Campaign ? "Boss " + std::to_string(choice.number)
                      : choice.kind == BossPreviewChoice::Kind::Daily  ? "Daily Boss"
                                                                       : "Random Boss";
  BossModeInfo& info = scene.mode->bossModeInfo;
  // The random boss counts as endless mode. For a daily boss the level below holds the boss id.
  info.kind = choice.kind == BossPreviewChoice::Kind::Campaign ? BossModeInfo::Kind::BossFight
              : choice.kind == BossPreviewChoice::Kind::Daily  ? BossModeInfo::Kind::Daily
                                                               : BossModeInfo::Kind::Endless;
  info.level = choice.number;
  info.solo = false;
  auto* director = managers->add_component<BossPreviewDirector>();
  director->choice = choice;
  director->dailyIndex = dailyIndex;
  director->roster = scene.roster;
  director->mode = scene.mode;
  kv::Input::ensure(world);
  return scene;
}

void BuildBossPreviewScene(kv::World& world, const BossPreviewChoice& choice) { BuildBossPreview(world, choice); }

}  // namespace korvane
