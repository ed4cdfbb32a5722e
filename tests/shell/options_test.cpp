// The options panel, the mute switch, the best-performance swap and the
// music manager, with the stored keys and their effect on the match.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "bosses/BossWeapon.h"
#include "core/Prefs.h"
#include "engine/audio_service.h"
#include "engine/audio_source.h"
#include "engine/world.h"
#include "shell/Manager.h"
#include "shell/Modifiers.h"
#include "shell/MusicManager.h"
#include "shell/PerformanceManager.h"
#include "shell/SoundManager.h"
#include "weapons/Weapon.h"

namespace {

// Makes a clip of constant level whose sample count is the length times the sample rate, so the
// tests decide exactly when a track ends. The name matters as well, since sounds are asked for by
// clip name.
std::shared_ptr<const kv::AudioClip> Tone(const char* name, float seconds) {
  auto clip = std::make_shared<kv::AudioClip>();
  clip->name = name;
  clip->samples.assign(static_cast<std::size_t>(seconds * kv::kAudioSampleRate), 0.25f);
  return clip;
}

// The fixture sets up a manager and a music manager with short test tones. The options panel is
// left to MakePanel, because it reads the stored options as it wakes and a test may need to store
// some first.
class OptionsTest : public ::testing::Test {
 protected:
  kv::World world;
  kv::World::Scope scope{world};
  Manager* manager = nullptr;
  MusicManager* music = nullptr;
  kv::AudioSource* menuMusic = nullptr;

  void SetUp() override {
    kv::World::BuildScope build(world);
    manager = world.create_object("Manager")->add_component<Manager>();
    kv::GameObject* musicObject = world.create_object("Music");
    auto* player = musicObject->add_component<kv::AudioSource>();
    // The music manager takes this as its default volume when it starts, and the fade checks below
    // are measured against it.
    player->volume = 0.8f;
    music = musicObject->add_component<MusicManager>();
    // Tracks of half a second end within a few steps, so the change to the next one can be tested
    // quickly.
    music->soundtrack = {Tone("match_a", 0.5f), Tone("match_b", 0.5f)};
    menuMusic = world.create_object("Menu Music")->add_component<kv::AudioSource>();
    menuMusic->clip = Tone("menu", 2.0f);
    menuMusic->loop = true;
    music->menuAudioSource = menuMusic;
    // Each pair joins a member pointer to a clip name, so one loop can fill both fields. Only
    // these two sounds get a source of their own; the last test relies on the barrier having none.
    for (auto [field, name] : {std::pair{&MusicManager::bossHitSound, "sfx_boss_hit"},
                               std::pair{&MusicManager::explosionSound, "sfx_boss_explosion"}}) {
      auto* source = world.create_object(name, musicObject)->add_component<kv::AudioSource>();
      source->clip = Tone(name, 0.2f);
      music->*field = source;
    }
  }

  // A panel whose tick marks all start shown, so a changed tick is visible.
  Modifiers* MakePanel() {
    // The panel wakes when this scope closes on return, with all its tick marks set, so stored
    // options have been applied before the caller sees it.
    kv::World::BuildScope build(world);
    kv::GameObject* object = world.create_object("Modifiers");
    auto* panel = object->add_component<Modifiers>();
    for (int i = 0; i < 3; ++i) panel->speedLevelToggles[static_cast<std::size_t>(i)] = world.create_object("Speed", object);
    panel->playerSwitchToggle = world.create_object("Switch", object);
    panel->bestPerformanceToggle = world.create_object("Performance", object);
    panel->vibrateToggle = world.create_object("Vibrate", object);
    return panel;
  }

  // Entry 0 stands for speed level 1, so level n is found at n - 1.
  static std::array<bool, 3> SpeedTicks(const Modifiers& panel) {
    return {panel.speedLevelToggles[0]->active_self(), panel.speedLevelToggles[1]->active_self(),
            panel.speedLevelToggles[2]->active_self()};
  }
};

TEST_F(OptionsTest, FirstStartStoresDefaultsAndTheTicksShowThem) {
  Modifiers* panel = MakePanel();
  EXPECT_EQ(Prefs::GetInt("Modifier_GameSpeed"), 1);
  for (const char* key : {"Modifier_PlayerSwitch", "Modifier_BestPerformance", "Modifier_Vibrate"}) {
    // The key is checked first, because reading a 0 alone would not show that a default was really
    // stored.
    ASSERT_TRUE(Prefs::HasKey(key)) << key;
    EXPECT_EQ(Prefs::GetInt(key), 0) << key;
  }
  EXPECT_EQ(SpeedTicks(*panel), (std::array<bool, 3>{true, false, false}));
  EXPECT_FALSE(panel->playerSwitchToggle->active_self());
  EXPECT_FALSE(panel->bestPerformanceToggle->active_self());
  EXPECT_FALSE(panel->vibrateToggle->active_self());
  EXPECT_FALSE(manager->playerSwitch);
  EXPECT_FALSE(manager->vibrate);
  EXPECT_EQ(manager->gameTimescale, 1.0f);
}

TEST_F(OptionsTest, StoredOptionsComeBackAtStart) {
  Prefs::SetInt("Modifier_GameSpeed", 3);
  Prefs::SetInt("Modifier_PlayerSwitch", 1);
  Prefs::SetInt("Modifier_BestPerformance", 1);
  Prefs::SetInt("Modifier_Vibrate", 1);
  // The performance manager has to exist before the panel wakes, or the stored option would have
  // nothing to switch on.
  auto* performance = world.create_object("Performance")->add_component<PerformanceManager>();
  Modifiers* panel = MakePanel();

  EXPECT_EQ(SpeedTicks(*panel), (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(panel->gameTimescale, 3.0f);
  EXPECT_EQ(manager->gameTimescale, 3.0f);
  EXPECT_EQ(MatchOptions::Of(world).GameTimescale(), 3.0f);
  // The stored speed also sets the pitch of the match and menu music: level 3 means a time scale
  // of 3 and a pitch of 1.5.
  EXPECT_FLOAT_EQ(music->get_component<kv::AudioSource>()->pitch, 1.5f);
  EXPECT_FLOAT_EQ(menuMusic->pitch, 1.5f);
  EXPECT_TRUE(manager->playerSwitch);
  EXPECT_TRUE(manager->vibrate);
  EXPECT_TRUE(MatchOptions::Of(world).Vibration());
  EXPECT_TRUE(performance->isBestPerformance);
  EXPECT_TRUE(MatchOptions::Of(world).BestPerformance());
  EXPECT_TRUE(panel->playerSwitchToggle->active_self());
  EXPECT_TRUE(panel->vibrateToggle->active_self());
  // The keys stay as they were.
  EXPECT_EQ(Prefs::GetInt("Modifier_PlayerSwitch"), 1);
  // Applying a stored option at start must not go through the flip of a toggle, which would turn
  // the 1 into a 0.
  EXPECT_EQ(Prefs::GetInt("Modifier_BestPerformance"), 1);
}

TEST_F(OptionsTest, SpeedLevels) {
  struct Case {
    int level;
    float timescale, pitch;
    int stored;
  };
  Modifiers* panel = MakePanel();
  // Levels 1 to 3 have their own speed and pitch. Levels 5 and 0 fall back to 1 for both but
  // aren't stored, so the key still holds the 3 from the row before them.
  for (const Case& c : {Case{2, 1.5f, 1.2f, 2}, Case{3, 3.0f, 1.5f, 3}, Case{1, 1.0f, 1.0f, 1},
                        Case{3, 3.0f, 1.5f, 3}, Case{5, 1.0f, 1.0f, 3}, Case{0, 1.0f, 1.0f, 3}}) {
    SCOPED_TRACE(c.level);
    panel->SetSpeedLevel(c.level);
    EXPECT_EQ(manager->gameTimescale, c.timescale);
    EXPECT_EQ(MatchOptions::Of(world).GameTimescale(), c.timescale);
    EXPECT_FLOAT_EQ(menuMusic->pitch, c.pitch);
    EXPECT_EQ(Prefs::GetInt("Modifier_GameSpeed"), c.stored);
    const std::array<bool, 3> ticks = SpeedTicks(*panel);
    // For levels 0 and 5 no index matches, so all three ticks must be off.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ticks[static_cast<std::size_t>(i)], i + 1 == c.level);
  }
  // A match started now runs at the chosen speed.
  panel->SetSpeedLevel(2);
  // Choosing a level only tells the manager. The world's clock changes when the match starts.
  manager->StartTimescale();
  EXPECT_EQ(world.time().time_scale, 1.5f);
}

TEST_F(OptionsTest, TogglesFlipStoreAndReachTheManager) {
  Modifiers* panel = MakePanel();
  panel->TogglePlayerSwitch();
  EXPECT_EQ(Prefs::GetInt("Modifier_PlayerSwitch"), 1);
  EXPECT_TRUE(manager->playerSwitch);
  EXPECT_TRUE(panel->playerSwitchToggle->active_self());
  // The second call checks the way back, including that 0 is stored rather than the key being
  // removed.
  panel->TogglePlayerSwitch();
  EXPECT_EQ(Prefs::GetInt("Modifier_PlayerSwitch"), 0);
  EXPECT_FALSE(manager->playerSwitch);
  EXPECT_FALSE(panel->playerSwitchToggle->active_self());

  panel->ToggleVibrate();
  EXPECT_EQ(Prefs::GetInt("Modifier_Vibrate"), 1);
  EXPECT_TRUE(MatchOptions::Of(world).Vibration());

  // This test creates no PerformanceManager, yet the choice must still be stored and shown.
  panel->ToggleBestPerformance();
  EXPECT_EQ(Prefs::GetInt("Modifier_BestPerformance"), 1);
  EXPECT_TRUE(panel->bestPerformanceToggle->active_self()) << "without a PerformanceManager too";
}

TEST_F(OptionsTest, BestPerformanceSwapsShotsAndDecorations) {
  kv::World::BuildScope build(world);
  auto* performance = world.create_object("Performance")->add_component<PerformanceManager>();
  performance->lowPerformanceProjectile = "Projectile Red";
  performance->bestPerformanceProjectile = "Projectile Red Light";
  // The three guns cover the cases of the swap: a weapon with the template to be replaced, a
  // weapon with another template, and a boss weapon, which is a different component type.
  auto* regular = world.create_object("Gun")->add_component<Weapon>();
  regular->projectileTemplate = "Projectile Red";
  auto* other = world.create_object("Laser")->add_component<Weapon>();
  other->projectileTemplate = "Projectile Laser";
  auto* bossGun = world.create_object("Boss Gun")->add_component<BossWeapon>();
  bossGun->projectileTemplate = "Projectile Red";
  kv::GameObject* decoration = world.create_object("Decoration");
  // The glow is a child of the animated decoration. Switching the effects off stops the animator
  // and hides this child, whereas a rotater is hidden as a whole.
  kv::GameObject* glow = world.create_object("Glow", decoration);
  auto* animator = decoration->add_component<kv::Animator>();
  kv::GameObject* rotater = world.create_object("Rotater");
  performance->animators = {animator};
  performance->autoRotaters = {rotater};

  performance->SetPerformance(true);
  EXPECT_EQ(regular->projectileTemplate, "Projectile Red Light");
  EXPECT_EQ(bossGun->projectileTemplate, "Projectile Red Light");
  EXPECT_EQ(other->projectileTemplate, "Projectile Laser");
  EXPECT_FALSE(animator->enabled());
  EXPECT_FALSE(glow->active_self());
  EXPECT_FALSE(rotater->active_self());

  // The way back matches the light template and restores the red one. The laser matches neither
  // name and stays the same in both directions.
  performance->SetPerformance(false);
  EXPECT_EQ(regular->projectileTemplate, "Projectile Red");
  EXPECT_EQ(bossGun->projectileTemplate, "Projectile Red");
  EXPECT_EQ(other->projectileTemplate, "Projectile Laser");
  EXPECT_TRUE(animator->enabled());
  EXPECT_TRUE(glow->active_self());
  EXPECT_TRUE(rotater->active_self());
  EXPECT_FALSE(MatchOptions::Of(world).BestPerformance());
}

TEST_F(OptionsTest, MuteSilencesEverythingAndIsRemembered) {
  kv::Mixer& mixer = kv::AudioService::Of(world).mixer();
  kv::GameObject* on = world.create_object("Not Muted");
  kv::GameObject* off = world.create_object("Muted");
  SoundManager* sound = nullptr;
  {
    // The inner block ends the scope early, so the sound manager has woken with both marks set
    // before the checks below.
    kv::World::BuildScope build(world);
    sound = world.create_object("Sound")->add_component<SoundManager>();
    sound->notMuted = on;
    sound->muted = off;
  }
  // The first start stores the unmuted state, so the key exists from then on.
  EXPECT_EQ(Prefs::GetInt("isMuted"), 0);
  EXPECT_EQ(mixer.master_volume(), 1.0f);
  EXPECT_TRUE(on->active_self());
  EXPECT_FALSE(off->active_self());

  sound->Toggle();
  EXPECT_EQ(Prefs::GetInt("isMuted"), 1);
  EXPECT_EQ(mixer.master_volume(), 0.0f);
  EXPECT_FALSE(on->active_self());
  EXPECT_TRUE(off->active_self());

  // The volume is raised by hand, so the 0 found afterwards must come from the stored key read by
  // the new sound manager.
  mixer.set_master_volume(1.0f);
  // This one has no marks assigned, so restoring the mute must also work without them.
  world.create_object("Sound again")->add_component<SoundManager>();
  EXPECT_EQ(mixer.master_volume(), 0.0f);
}

TEST_F(OptionsTest, MatchMusicFollowsTracksAndFades) {
  world.time().time_scale = 1.0f;
  world.step(0.1f);  // starts the manager: its player and default volume
  auto* player = music->get_component<kv::AudioSource>();
  EXPECT_FLOAT_EQ(music->defaultVolume, 0.8f);
  // The menu music is started so that StartMusic has something to stop.
  menuMusic->play();
  EXPECT_FALSE(player->is_playing());

  music->StartMusic();
  EXPECT_FALSE(menuMusic->is_playing());
  world.step(0.1f);
  ASSERT_TRUE(player->is_playing());
  // Either track may come first, so the test accepts both.
  EXPECT_TRUE(player->clip == music->soundtrack[0] || player->clip == music->soundtrack[1]);
  // A track that ends is followed by another.
  for (int i = 0; i < 8; ++i) world.step(0.1f);
  // The 0.8 s just run is longer than a track of 0.5 s, so the player must have gone on to another
  // one.
  EXPECT_TRUE(player->is_playing());

  music->EndMusic();
  for (int i = 0; i < 10; ++i) world.step(0.1f);
  // One second into the fade-out the volume is under half but not yet zero, so the restart below
  // falls in the middle of the fade.
  EXPECT_LT(player->volume, 0.8f * 0.5f);
  EXPECT_GT(player->volume, 0.0f);
  // Starting again during the fade-out cuts the old track and fades in.
  music->StartMusic();
  EXPECT_FALSE(player->is_playing());
  // The volume is noted right after the restart. Three steps later it must be higher, which shows
  // that the fade-out no longer pulls it down.
  const float low = player->volume;
  for (int i = 0; i < 3; ++i) world.step(0.1f);
  EXPECT_TRUE(player->is_playing());
  EXPECT_GT(player->volume, low);

  music->StopMusic();
  EXPECT_FALSE(player->is_playing());
  // One more frame makes sure that a stopped player isn't mistaken for a finished track and given
  // the next one.
  world.step(0.1f);
  EXPECT_FALSE(player->is_playing());
}

TEST_F(OptionsTest, MatchSoundsPlayThroughTheSharedSources) {
  kv::AudioService& audio = kv::AudioService::Of(world);
  auto bank = kv::SoundBank();
  // The bank holds only the barrier clip, so any other name without a shared source can't be
  // found.
  bank.add(kv::AudioClip{"sfx_barrier", std::vector<float>(4800, 0.1f)});
  audio.set_bank(bank);
  SoundPlayer* sound = SoundPlayer::In(world);
  ASSERT_EQ(sound, music) << "the music manager answers for the sounds";

  sound->PlaySound("sfx_boss_hit");
  EXPECT_TRUE(music->bossHitSound->is_playing());
  // A shared source plays through the same mixer, so it counts as one playing sound.
  EXPECT_EQ(audio.mixer().playing_count(), 1);
  // No shared source for the barrier here: the clip plays on the mixer,
  // with the volume and pitch asked for.
  sound->PlaySound("sfx_barrier", 0.5f, 2.0f);
  EXPECT_EQ(audio.mixer().playing_count(), 2);
  sound->PlaySound("no_such_clip");
  // An unknown name is ignored and the count stays at 2.
  EXPECT_EQ(audio.mixer().playing_count(), 2);

  // The new pitch reaches the menu music and the explosion, while the boss hit keeps its normal
  // pitch.
  sound->SetMusicPitch(0.5f);
  EXPECT_FLOAT_EQ(menuMusic->pitch, 0.5f);
  EXPECT_FLOAT_EQ(music->explosionSound->pitch, 0.5f);
  EXPECT_FLOAT_EQ(music->bossHitSound->pitch, 1.0f);

  music->BossExplode();
  EXPECT_TRUE(music->explosionSound->is_playing());
}

}  // namespace
