#include "scenes/main_scene.h"

#include <array>
#include <functional>
#include <string>

#include "backend/EventManager.h"
#include "backend/GameEvent_Christmas.h"
#include "backend/GameEvent_Halloween.h"
#include "bosses/BossContent.h"
#include "bosses/BossManager.h"
#include "bosses/BossTemplates.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/MatchHooks.h"
#include "economy/SpaceshipManager.h"
#include "economy/FewMoreTickets.h"
#include "economy/ProgressionBar.h"
#include "economy/TicketManager.h"
#include "engine/animator.h"
#include "engine/audio_service.h"
#include "engine/audio_source.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/layout_row.h"
#include "engine/particle_emitter.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/world.h"
#include "modes/AutoPilot.h"
#include "modes/BonusLife.h"
#include "modes/BossFightManager.h"
#include "modes/DefeatedManager.h"
#include "modes/DrawingLayer.h"
#include "modes/ModeHooks.h"
#include "modes/PauseWindow.h"
#include "modes/RecordLines.h"
#include "modes/Upgrade.h"
#include "modes/UpgradeManager.h"
#include "modes/VictoryManager.h"
#include "modes/Warning.h"
#include "modes/Window.h"
#include "players/Player.h"
#include "players/PlayerInterfaceManager.h"
#include "services/AdvertisementManager.h"
#include "shell/Manager.h"
#include "shell/Modifiers.h"
#include "shell/MusicManager.h"
#include "shell/PerformanceManager.h"
#include "shell/SoundManager.h"
#include "shell/Stats.h"
#include "weapons/WeaponManager.h"

namespace korvane {

namespace {

// Drawing layers above the match (which ends at 22), back to front.
enum Layer : int {
  kSelectionLayer = 200,
  kUpgradeLayer = 300,
  kPauseButtonLayer = 320,
  kEndLayer = 330,
  kPauseLayer = 350,
  kMenuLayer = 400,
  kWarningLayer = 450,
};

const kv::Color kNavy = kv::Color::from_hex("#0b0a24");
const kv::Color kPanel = kv::Color::from_hex("#1d1442");
const kv::Color kRed = kv::Color::from_hex("#ff4d5e");
const kv::Color kRedLight = kv::Color::from_hex("#ffb347");
const kv::Color kBlue = kv::Color::from_hex("#4da6ff");
const kv::Color kBlueLight = kv::Color::from_hex("#7df9ff");
const kv::Color kGold = kv::Color::from_hex("#ffd166");

kv::GameObject* Node(kv::World& world, kv::GameObject* parent, const std::string& name, glm::vec2 at = {0, 0},
                     float angle = 0.0f) {
  kv::GameObject* object = world.create_object(name, parent);
  object->transform().set_local_position({at.x, at.y, 0.0f});
  if (angle != 0.0f) object->transform().set_local_angle(angle);
  return object;
}

kv::Image* Panel(kv::GameObject* object, glm::vec2 size, kv::Color color, int layer, const std::string& sprite = "panel") {
  auto* image = object->add_component<kv::Image>();
  image->sprite = sprite;
  image->size = size;
  image->color = color;
  image->sorting_layer = layer;
  image->raycast_target = false;
  return image;
}

kv::Text* Label(kv::World& world, kv::GameObject* parent, const std::string& text, float size, kv::Color color,
                int layer, glm::vec2 at = {0, 0}) {
  kv::GameObject* object = Node(world, parent, "Label", at);
  auto* label = object->add_component<kv::Text>();
  label->text = text;
  label->font_size = size;
  label->color = color;
  label->sorting_layer = layer;
  label->order_in_layer = 5;
  label->outline_width = size / 12.0f;
  label->outline_color = kNavy;
  return label;
}

kv::Button* MakeButton(kv::World& world, kv::GameObject* parent, const std::string& name, glm::vec2 at,
                       glm::vec2 size, const std::string& caption, kv::Color color, int layer,
                       std::function<void()> action, float angle = 0.0f) {
  kv::GameObject* object = Node(world, parent, name, at, angle);
  kv::Image* image = Panel(object, size, color, layer, "button");
  image->raycast_target = true;
  Label(world, object, caption, size.y * 0.42f, kv::Color::white(), layer);
  auto* button = object->add_component<kv::Button>();
  if (action) button->on_click.add_listener(std::move(action));
  return button;
}

// A tick shown while an option is on.
kv::GameObject* Tick(kv::World& world, kv::GameObject* button, int layer, glm::vec2 at) {
  kv::GameObject* tick = Node(world, button, "Tick", at);
  Panel(tick, {36.0f, 36.0f}, kGold, layer + 1, "");
  tick->set_active(false);
  return tick;
}

template <class W = Window>
std::pair<W*, kv::GameObject*> MakeWindow(kv::World& world, kv::GameObject* parent, const std::string& name,
                                         glm::vec2 at = {0, 0}, float angle = 0.0f) {
  kv::GameObject* object = Node(world, parent, name, at, angle);
  object->add_component<kv::CanvasGroup>();
  auto* animator = object->add_component<kv::Animator>();
  Window::AddWindowStates(*animator);
  kv::GameObject* content = Node(world, object, "Content");
  auto* window = object->add_component<W>();
  window->content = content;
  window->animator = animator;
  content->set_active(false);
  return {window, content};
}

void RegisterBonusLife(kv::World& world) {
  world.register_template(kBonusLifeTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* object = w.create_object(kBonusLifeTemplate, parent);
    auto* sprite = object->add_component<kv::SpriteRenderer>();
    sprite->set_sprite("heart");
    sprite->units_per_pixel = 8.0f;
    sprite->sorting_layer = 9;
    auto* box = object->add_component<kv::BoxCollider>();
    box->size = {80.0f, 80.0f};
    auto* animator = object->add_component<kv::Animator>();
    animator->unscaled_time = false;
    animator->add_state("Pop", "bonus_life_pop");
    auto* life = object->add_component<BonusLife>();
    life->colorList = {kRed, kv::Color::from_hex("#ff9ecd"), kv::Color::white()};
    life->sprites.emplace_back(sprite);
    life->transitionSpeed = 2.0f;
    life->speed = 220.0f;
    life->animator = animator;
    return object;
  });
}

// The texts of the cards.
struct CardText {
  UpgradeType type;
  const char* title;
  const char* caption;
  const char* pref;  // the shop's key; null: unlocked from the start
};
constexpr std::array<CardText, 5> kCards = {{
    {UpgradeType::Size, "SIZE", "smaller ship", nullptr},
    {UpgradeType::Speed, "SPEED", "faster ship", nullptr},
    {UpgradeType::Life, "LIFE", "one more life", "Upgrade_Life"},
    {UpgradeType::Weapon, "WEAPON", "faster reload", "Upgrade_Weapon"},
    {UpgradeType::InactiveShots, "SHIELD FIRE", "fire while hit", "Upgrade_Inactiveshots"},
}};

// One side of the upgrade screen; Blue's is turned half a turn.
void BuildUpgradeSide(kv::World& world, kv::GameObject* parent, UpgradeManager& manager, bool isRed, Player& player,
                      SpaceshipManager& ship) {
  const std::string side = isRed ? "Red" : "Blue";
  kv::GameObject* half = Node(world, parent, side + " Upgrades", {0.0f, isRed ? -420.0f : 420.0f}, isRed ? 0.0f : 180.0f);
  auto [window, content] = MakeWindow(world, half, side + " Upgrade Window");
  (isRed ? manager.windowRed : manager.windowBlue) = window;

  kv::GameObject* captions = Node(world, half, side + " Captions");
  kv::Text* title = Label(world, captions, "CHOOSE AN UPGRADE", 54.0f, isRed ? kRedLight : kBlueLight,
                          kUpgradeLayer + 2, {0.0f, 230.0f});
  kv::Text* time = Label(world, captions, "", 64.0f, kv::Color::white(), kUpgradeLayer + 2, {0.0f, -240.0f});
  title->color.a = time->color.a = 0.0f;
  (isRed ? manager.redTexts : manager.blueTexts) = {title, time};
  (isRed ? manager.timeRed : manager.timeBlue) = time;
  (isRed ? manager.redTextsParent : manager.blueTextsParent) = captions;

  kv::GameObject* rowObject = Node(world, content, side + " Card Row");
  auto* row = rowObject->add_component<kv::LayoutRow>();
  row->spacing = UpgradeManager::kNarrowSpacing;
  (isRed ? manager.redUpgradesParent : manager.blueUpgradesParent) = row;

  auto& cards = isRed ? manager.upgradesRed : manager.upgradesBlue;
  for (const CardText& text : kCards) {
    kv::GameObject* card = Node(world, rowObject, side + " Upgrade " + std::string(ToString(text.type)));
    kv::Image* face = Panel(card, {190.0f, 260.0f}, isRed ? kRed : kBlue, kUpgradeLayer + 1, "button");
    face->raycast_target = true;
    Label(world, card, text.title, 36.0f, kv::Color::white(), kUpgradeLayer + 2, {0.0f, 50.0f});
    Label(world, card, text.caption, 22.0f, kv::Color::white(), kUpgradeLayer + 2, {0.0f, -30.0f});
    kv::GameObject* lock = Node(world, card, "Lock");
    Panel(lock, {190.0f, 260.0f}, kNavy.with_alpha(0.8f), kUpgradeLayer + 3, "");
    Label(world, lock, "LOCKED", 32.0f, kGold, kUpgradeLayer + 4)->order_in_layer = 6;
    kv::GameObject* effectObject = Node(world, card, "Effect");
    auto* upgrade = card->add_component<Upgrade>();
    upgrade->upgradeType = text.type;
    upgrade->unlockedByDefault = text.pref == nullptr;
    upgrade->upgradePref = text.pref != nullptr ? text.pref : "";
    upgrade->lockObject = lock;
    upgrade->selectEffect = effectObject->add_component<kv::Button>();
    auto* button = card->add_component<kv::Button>();
    kv::Ref<Upgrade> ref = upgrade;
    button->on_click.add_listener([ref] {
      if (Upgrade* u = ref.get()) u->SelectUpgrade();
    });
    window->buttons.emplace_back(button);
    Upgrade::BindEffect(*upgrade, player, &ship, manager, isRed);
    cards.emplace_back(upgrade);
  }
}

// The selection panel of one player: ship 1 and weapon 1, and the ready button.
kv::Animator* BuildSelectionPanel(kv::World& world, kv::GameObject* parent, bool isRed, BossFightManager& mode) {
  const std::string side = isRed ? "Red" : "Blue";
  const kv::Color color = isRed ? kRed : kBlue;
  kv::GameObject* panel = Node(world, parent, side + " Selection", {0.0f, isRed ? -300.0f : 300.0f}, isRed ? 0.0f : 180.0f);
  panel->add_component<kv::CanvasGroup>();
  auto* animator = panel->add_component<kv::Animator>();
  Window::AddWindowStates(*animator);
  Panel(panel, {620.0f, 420.0f}, kPanel.with_alpha(0.92f), kSelectionLayer);
  Label(world, panel, "SHIP", 40.0f, color, kSelectionLayer, {-150.0f, 150.0f});
  Label(world, panel, "WEAPON", 40.0f, color, kSelectionLayer, {150.0f, 150.0f});
  kv::GameObject* shipEntry = Node(world, panel, side + " Ship 1", {-150.0f, 30.0f});
  Panel(shipEntry, {200.0f, 160.0f}, color.with_alpha(0.35f), kSelectionLayer + 1, "button");
  kv::GameObject* shipIcon = Node(world, shipEntry, "Icon");
  auto* icon = shipIcon->add_component<kv::Image>();
  icon->sprite = isRed ? "ship_red" : "ship_blue";
  icon->size = {110.0f, 100.0f};
  icon->sorting_layer = kSelectionLayer + 2;
  icon->raycast_target = false;
  Label(world, panel, "speed 3  size 3", 26.0f, kv::Color::white(), kSelectionLayer, {-150.0f, -80.0f});
  kv::GameObject* weaponEntry = Node(world, panel, side + " Weapon 1", {150.0f, 30.0f});
  Panel(weaponEntry, {200.0f, 160.0f}, color.with_alpha(0.35f), kSelectionLayer + 1, "button");
  Label(world, weaponEntry, "GUN", 44.0f, kv::Color::white(), kSelectionLayer + 2);
  Label(world, panel, "steady fire", 26.0f, kv::Color::white(), kSelectionLayer, {150.0f, -80.0f});
  kv::Ref<BossFightManager> ref = &mode;
  MakeButton(world, panel, isRed ? buttons::kRedReady : buttons::kBlueReady, {0.0f, -160.0f}, {300.0f, 90.0f},
             "READY", color, kSelectionLayer + 1, [ref, isRed] {
               if (BossFightManager* m = ref.get()) m->PlayerReady(isRed);
             });
  return animator;
}

// Selects ship 1 on both players once every component has started, and
// sets the menu's default of two players.
class MainSceneStart : public kv::Component {
 public:
  kv::Ref<SpaceshipManager> redShip;
  kv::Ref<SpaceshipManager> blueShip;
  kv::Ref<BossFightManager> mode;
  SpaceshipBody redBody;
  SpaceshipBody blueBody;

 protected:
  void start() override {
    if (SpaceshipManager* s = redShip.get()) s->SelectSpaceship({1, 3, 3}, redBody);
    if (SpaceshipManager* s = blueShip.get()) s->SelectSpaceship({1, 3, 3}, blueBody);
    if (BossFightManager* m = mode.get()) m->SetPlayers(false);
  }
};

void AddSource(kv::GameObject* object, kv::Ref<kv::AudioSource>& slot, const char* clip) {
  auto* source = object->add_component<kv::AudioSource>();
  source->set_clip(clip);
  slot = source;
}

}  // namespace

MainScene BuildMain(kv::World& world, const std::filesystem::path& dataDir) {
  std::string error;
  std::optional<BossContent> content = BossContent::Load(dataDir, &error);
  if (!content) throw ContentError(error);

  MainScene scene;
  scene.match = BuildMatchScene(world, dataDir);
  MatchScene& match = scene.match;
  BossLibrary& library = RegisterBossTemplates(world, std::move(*content));
  RegisterBonusLife(world);

  kv::World::BuildScope build(world);

  // ---- the shell
  kv::GameObject* app = world.create_object("App");
  // Stats fills in the missing keys before anything else of the scene reads them.
  app->add_component<Stats>();
  app->add_component<Manager>();
  auto* tickets = app->add_component<TicketManager>();
  kv::GameObject* musicObject = Node(world, app, "Music");
  auto* music = musicObject->add_component<MusicManager>();
  music->audioSource = musicObject->add_component<kv::AudioSource>();
  kv::AudioService& audio = kv::AudioService::Of(world);
  for (const char* track : {"music_match_1", "music_match_2", "music_match_3"})
    if (auto clip = audio.clip(track)) music->soundtrack.push_back(clip);
  kv::GameObject* menuMusic = Node(world, musicObject, "Menu Music");
  AddSource(menuMusic, music->menuAudioSource, "music_menu");
  music->menuAudioSource->loop = true;
  music->menuAudioSource->play_on_awake = true;
  kv::GameObject* sounds = Node(world, musicObject, "Sounds");
  AddSource(Node(world, sounds, "Explosion"), music->explosionSound, "sfx_boss_explosion");
  AddSource(Node(world, sounds, "Boss Hit"), music->bossHitSound, "sfx_boss_hit");
  AddSource(Node(world, sounds, "Upgrade"), music->upgradeSound, "sfx_upgrade");
  AddSource(Node(world, sounds, "Game Over"), music->gameoverSound, "sfx_gameover");
  AddSource(Node(world, sounds, "Barrier"), music->barrierSound, "sfx_barrier");
  AddSource(Node(world, sounds, "Player Hit"), music->playerHitSound, "sfx_player_hit");
  auto* performance = app->add_component<PerformanceManager>();
  performance->lowPerformanceProjectile = "Boss Shot";
  performance->bestPerformanceProjectile = "Boss Shot Light";
  auto* adverts = app->add_component<AdvertisementManager>();

  ModeHooks& hooks = ModeHooks::Of(world);
  kv::World* w = &world;
  hooks.startMusic = [w] {
    if (MusicManager* m = MusicManager::InstanceIn(*w)) m->StartMusic();
  };
  hooks.endMusic = [w] {
    if (MusicManager* m = MusicManager::InstanceIn(*w)) m->EndMusic();
  };
  hooks.gameOverMusic = [w] {
    if (MusicManager* m = MusicManager::InstanceIn(*w)) {
      m->StopMusic();
      m->GameOver();
    }
  };
  hooks.playSound = [w](std::string_view clip) {
    const MatchHooks& match = MatchHooks::Of(*w);
    if (match.playSound) match.playSound(clip);
  };
  hooks.showInterstitial = [w] {
    if (AdvertisementManager* a = AdvertisementManager::InstanceIn(*w)) a->ShowInterstitialAD();
  };
  hooks.showReviveVideo = [w] {
    AdvertisementManager* a = AdvertisementManager::InstanceIn(*w);
    if (a != nullptr && a->IsReady_Revive()) a->ShowVideoAD_Revive();
    else if (Warning* warning = Warning::InstanceIn(*w)) warning->ShowWarning_Buttons("Try again later");
  };
  (void)adverts;
  // The seasonal events count the ships used and the fourth boss beaten while they run.
  hooks.reportUsedShip = [](int shipId) {
    if (GameEvent_Halloween* halloween = EventManager::Halloween()) halloween->SelectedSpaceship(shipId);
    else if (GameEvent_Christmas* christmas = EventManager::Christmas()) christmas->SelectedSpaceship(shipId);
  };
  hooks.reportBoss4Defeated = [] {
    if (GameEvent_Halloween* halloween = EventManager::Halloween()) halloween->DefeatedBoss4();
  };

  // ---- the bosses
  scene.roster = BuildRoster(world, match, library.content);

  // ---- the ships' selection and upgrades
  match.colliders->entityColliders = {match.red->get_component<kv::BoxCollider>(),
                                      match.blue->get_component<kv::BoxCollider>()};
  auto shipManager = [&](Player* player) {
    auto* ship = player->game_object().add_component<SpaceshipManager>();
    ship->player = player;
    ship->playerCollider = player->get_component<kv::BoxCollider>();
    player->spaceshipManager = ship;
    return ship;
  };
  scene.redShip = shipManager(match.red);
  scene.blueShip = shipManager(match.blue);

  // ---- the mode
  kv::GameObject* modeObject = world.create_object("Boss Fight", match.arena);
  BossFightManager* mode = modeObject->add_component<BossFightManager>();
  scene.bossFight = mode;
  mode->playerRed = match.red;
  mode->playerBlue = match.blue;
  mode->bonusLifeTemplate = kBonusLifeTemplate;
  kv::GameObject* controlsLayer = world.create_object("Controls Layer");
  auto* layer = controlsLayer->add_component<DrawingLayer>();
  for (const auto* list : {&match.playerInterface->redControls, &match.playerInterface->blueControls})
    for (const auto& image : *list) layer->drawables.emplace_back(image.get());
  layer->SetSortingOrder(PauseWindow::kControlsOrder);
  mode->controls = layer;

  // ---- windows of the match, above the arena
  kv::GameObject* windows = world.create_object("Match Windows", match.canvas);
  kv::Ref<BossFightManager> modeRef = mode;

  kv::GameObject* selection = Node(world, windows, "Spaceship And Weapon Selection");
  mode->redSelectionPanel = BuildSelectionPanel(world, selection, true, *mode);
  mode->blueSelectionPanel = BuildSelectionPanel(world, selection, false, *mode);
  mode->spaceshipAndWeaponSelection = selection;
  selection->set_active(false);

  auto marker = [&](bool isRed) {
    kv::GameObject* m = Node(world, windows, isRed ? "Last Chance Red" : "Last Chance Blue",
                             {-430.0f, isRed ? -760.0f : 760.0f}, isRed ? 0.0f : 180.0f);
    Label(world, m, "LAST CHANCE", 26.0f, kGold, kPauseButtonLayer);
    m->set_active(false);
    return m;
  };
  mode->lastChanceRed = marker(true);
  mode->lastChanceBlue = marker(false);

  // Upgrade screen.
  kv::GameObject* upgradeObject = Node(world, windows, "Upgrade Screen");
  scene.upgrades = upgradeObject->add_component<UpgradeManager>();
  kv::GameObject* hider = Node(world, upgradeObject, "Upgrade Blocker");
  kv::Image* hiderImage = Panel(hider, {kv::kCanvasWidth, kv::kCanvasHeight}, kNavy.with_alpha(0.0f), kUpgradeLayer, "");
  kv::GameObject* shade = Node(world, upgradeObject, "Upgrade Shade");
  kv::Image* shadeImage = Panel(shade, {kv::kCanvasWidth, 900.0f}, kNavy.with_alpha(0.0f), kUpgradeLayer, "");
  shade->transform().set_local_position({0.0f, -420.0f, 0.0f});
  kv::GameObject* shadeBlue = Node(world, upgradeObject, "Upgrade Shade Blue", {0.0f, 420.0f});
  kv::Image* shadeBlueImage = Panel(shadeBlue, {kv::kCanvasWidth, 900.0f}, kNavy.with_alpha(0.0f), kUpgradeLayer, "");
  scene.upgrades->windowHider = hiderImage;
  scene.upgrades->images = {shadeImage, shadeBlueImage};
  BuildUpgradeSide(world, upgradeObject, *scene.upgrades, true, *match.red, *scene.redShip);
  BuildUpgradeSide(world, upgradeObject, *scene.upgrades, false, *match.blue, *scene.blueShip);

  // Pause.
  auto [pauseWindow, pauseContent] = MakeWindow<PauseWindow>(world, windows, "Pause Window");
  scene.pauseWindow = pauseWindow;
  pauseWindow->controls = layer;
  Panel(pauseContent, {700.0f, 620.0f}, kPanel, kPauseLayer, "");
  Label(world, pauseContent, "PAUSED", 80.0f, kv::Color::white(), kPauseLayer, {0.0f, 190.0f});
  kv::Ref<PauseWindow> pauseRef = pauseWindow;
  pauseWindow->buttons.emplace_back(MakeButton(world, pauseContent, buttons::kResume, {0.0f, 20.0f}, {440.0f, 110.0f},
                                               "RESUME", kBlue, kPauseLayer + 1, [pauseRef] {
                                                 if (PauseWindow* p = pauseRef.get()) p->Disappear();
                                               }));
  pauseWindow->buttons.emplace_back(MakeButton(world, pauseContent, buttons::kExitToMenu, {0.0f, -150.0f},
                                               {440.0f, 110.0f}, "MENU", kRed, kPauseLayer + 1, [pauseRef] {
                                                 if (PauseWindow* p = pauseRef.get()) p->ExitToMenu();
                                               }));
  kv::Button* pauseButton = MakeButton(world, windows, buttons::kPause, {455.0f, 0.0f}, {100.0f, 100.0f}, "II",
                                       kPanel, kPauseButtonLayer, [pauseRef] {
                                         if (PauseWindow* p = pauseRef.get()) p->Appear();
                                       });
  mode->pause = &pauseButton->game_object();

  // Victory.
  kv::GameObject* victoryObject = Node(world, windows, "Victory Screen");
  scene.victory = victoryObject->add_component<VictoryManager>();
  kv::GameObject* solo = Node(world, victoryObject, "Victory Solo", {0.0f, 200.0f});
  Label(world, solo, "VICTORY", 150.0f, kGold, kEndLayer);
  Label(world, solo, "all ten bosses down", 44.0f, kv::Color::white(), kEndLayer, {0.0f, -110.0f});
  solo->set_active(false);
  kv::GameObject* duo = Node(world, victoryObject, "Victory Duo", {0.0f, 200.0f});
  Label(world, duo, "VICTORY", 150.0f, kGold, kEndLayer);
  Label(world, duo, "RED AND BLUE WIN", 44.0f, kv::Color::white(), kEndLayer, {0.0f, -110.0f});
  duo->set_active(false);
  scene.victory->soloObject = solo;
  scene.victory->duoObject = duo;
  auto [backWindow, backContent] = MakeWindow(world, victoryObject, "Back To Menu Window", {0.0f, -250.0f});
  Panel(backContent, {560.0f, 220.0f}, kPanel, kEndLayer);
  kv::Ref<VictoryManager> victoryRef = scene.victory;
  backWindow->buttons.emplace_back(MakeButton(world, backContent, buttons::kVictoryMenu, {0.0f, 0.0f},
                                              {420.0f, 110.0f}, "MENU", kBlue, kEndLayer + 1, [victoryRef] {
                                                if (VictoryManager* v = victoryRef.get()) v->BackToMenu();
                                              }));
  scene.victory->backToMenuWindow = backWindow;
  mode->victoryManager = scene.victory;

  // Defeat.
  auto [defeatWindow, defeatContent] = MakeWindow(world, windows, "Defeat Screen");
  scene.defeat = defeatWindow->game_object().add_component<DefeatedManager>();
  scene.defeat->window = defeatWindow;
  Panel(defeatContent, {760.0f, 720.0f}, kPanel, kEndLayer, "");
  Label(world, defeatContent, "DEFEAT", 120.0f, kRed, kEndLayer, {0.0f, 240.0f});
  kv::GameObject* normalLives = Node(world, defeatContent, "Normal Lives", {0.0f, 110.0f});
  kv::GameObject* hardLives = Node(world, defeatContent, "Hard Lives", {0.0f, 110.0f});
  for (int i = 0; i < 3; ++i) {
    kv::GameObject* icon = Node(world, normalLives, "Life", {(static_cast<float>(i) - 1.0f) * 90.0f, 0.0f});
    Panel(icon, {72.0f, 72.0f}, kRed, kEndLayer + 1, "heart");
    scene.defeat->normalModeLives.emplace_back(icon);
  }
  kv::GameObject* hardIcon = Node(world, hardLives, "Life");
  Panel(hardIcon, {72.0f, 72.0f}, kRed, kEndLayer + 1, "heart");
  scene.defeat->hardModeLives.emplace_back(hardIcon);
  hardLives->set_active(true);
  kv::GameObject* revive = Node(world, defeatContent, "Revive Screen");
  kv::GameObject* noRevive = Node(world, defeatContent, "No Revive Screen");
  kv::World* worldRef = &world;
  defeatWindow->buttons.emplace_back(MakeButton(world, revive, buttons::kRevive, {0.0f, -40.0f}, {560.0f, 120.0f},
                                                "WATCH AD: REVIVE", kGold.with_alpha(1.0f), kEndLayer + 1,
                                                [worldRef] { ModeHooks::Call(ModeHooks::Of(*worldRef).showReviveVideo); }));
  defeatWindow->buttons.emplace_back(MakeButton(world, revive, buttons::kDefeatMenu, {0.0f, -200.0f}, {420.0f, 110.0f},
                                                "MENU", kRed, kEndLayer + 1, [modeRef] {
                                                  if (BossFightManager* m = modeRef.get()) m->Lose_Finalised();
                                                }));
  defeatWindow->buttons.emplace_back(MakeButton(world, noRevive, buttons::kNoReviveMenu, {0.0f, -120.0f},
                                                {420.0f, 110.0f}, "MENU", kRed, kEndLayer + 1, [modeRef] {
                                                  if (BossFightManager* m = modeRef.get()) m->Lose_Finalised();
                                                }));
  revive->set_active(false);
  noRevive->set_active(false);
  scene.defeat->reviveScreen = revive;
  scene.defeat->noReviveScreen = noRevive;
  mode->defeatedManager = scene.defeat;

  // Warning banner: one object at the centre, turned for Blue.
  kv::GameObject* warningObject = Node(world, windows, "Warning");
  auto* warningGroup = warningObject->add_component<kv::CanvasGroup>();
  warningGroup->alpha = 0.0f;
  warningGroup->blocks_raycasts = false;
  auto* warningAnimator = warningObject->add_component<kv::Animator>();
  kv::GameObject* banner = Node(world, warningObject, "Warning Banner", {0.0f, -470.0f});
  kv::Image* bannerImage = Panel(banner, {900.0f, 120.0f}, kPanel, kWarningLayer, "");
  kv::Text* bannerText = Label(world, banner, "", 54.0f, kGold, kWarningLayer);
  scene.warning = warningObject->add_component<Warning>();
  scene.warning->backgroundImage = bannerImage;
  scene.warning->warningText = bannerText;
  scene.warning->animator = warningAnimator;

  // ---- the menu's boss-fight screen
  kv::GameObject* menu = Node(world, match.canvas, "Boss Fight Menu");
  scene.menu = menu;
  Panel(menu, {kv::kCanvasWidth, kv::kCanvasHeight}, kNavy.with_alpha(0.94f), kMenuLayer, "")->raycast_target = true;
  Label(world, menu, "BOSS FIGHT", 130.0f, kGold, kMenuLayer, {0.0f, 700.0f});
  kv::GameObject* info = Node(world, menu, "Boss Fight Info", {0.0f, 580.0f});
  auto* infoPanel = info->add_component<BossFightInfo>();
  Label(world, info, "PLAYED", 30.0f, kv::Color::white(), kMenuLayer, {-200.0f, 30.0f});
  Label(world, info, "BEST LEVEL", 30.0f, kv::Color::white(), kMenuLayer, {200.0f, 30.0f});
  infoPanel->matchesPlayedText = Label(world, info, "0", 52.0f, kBlueLight, kMenuLayer, {-200.0f, -25.0f});
  infoPanel->recordText = Label(world, info, "-", 52.0f, kBlueLight, kMenuLayer, {200.0f, -25.0f});
  tickets->ticketAmount_Text = Label(world, menu, "0", 40.0f, kRedLight, kMenuLayer, {-380.0f, 860.0f});
  tickets->couponAmount_Text = Label(world, menu, "0", 40.0f, kBlueLight, kMenuLayer, {380.0f, 860.0f});
  Label(world, menu, "TICKETS", 24.0f, kv::Color::white(), kMenuLayer, {-380.0f, 815.0f});
  Label(world, menu, "COUPONS", 24.0f, kv::Color::white(), kMenuLayer, {380.0f, 815.0f});
  // The coupon bar between the balances: 19 marks, so each ticket fills a
  // twentieth of it; the hint under it counts the last few tickets.
  {
    constexpr float kUnit = 64.0f;
    kv::GameObject* barObject = Node(world, menu, "Coupon Progress", {0.0f, 860.0f});
    auto* progress = barObject->add_component<ProgressionBar>();
    progress->unitSize = kUnit;
    Panel(Node(world, barObject, "Back"), {5.0f * kUnit, 0.6f * kUnit}, kPanel, kMenuLayer, "");
    kv::GameObject* fill = Node(world, barObject, "Fill", {-2.5f * kUnit, 0.0f});
    kv::Image* fillImage = Panel(fill, {0.0f, 0.6f * kUnit}, kBlueLight, kMenuLayer + 1, "");
    fillImage->pivot = {0.0f, 0.5f};
    progress->bar = fillImage;
    kv::GameObject* marks = Node(world, barObject, "Dividers");
    for (int i = 1; i < TicketManager::kTicketsPerCoupon; ++i) {
      kv::GameObject* mark = Node(world, marks, "Divider", {(-2.5f + 0.25f * static_cast<float>(i)) * kUnit, 0.0f});
      Panel(mark, {2.0f, 0.6f * kUnit}, kNavy, kMenuLayer + 2, "");
    }
    progress->dividersParent = marks;
    progress->progressText = Label(world, barObject, "0/20", 24.0f, kv::Color::white(), kMenuLayer + 2, {0.0f, -45.0f});
    tickets->couponProgress = progress;

    kv::GameObject* hint = Node(world, menu, "Few More Tickets", {0.0f, 490.0f});
    auto* few = hint->add_component<FewMoreTickets>();
    few->ticketsText = Label(world, hint, "", 30.0f, kGold, kMenuLayer + 2, {-215.0f, 0.0f});
    Label(world, hint, "MORE TICKETS FOR A COUPON", 26.0f, kGold, kMenuLayer + 2, {30.0f, 0.0f});
    hint->set_active(false);
    if (Manager* manager = app->get_component<Manager>()) manager->onlyFewTickets = hint;
  }

  kv::GameObject* oneMarker = nullptr;
  kv::GameObject* twoMarker = nullptr;
  kv::Button* one = MakeButton(world, menu, buttons::kOnePlayer, {-220.0f, 380.0f}, {380.0f, 130.0f}, "1 PLAYER", kRed,
                               kMenuLayer + 1, nullptr);
  kv::Button* two = MakeButton(world, menu, buttons::kTwoPlayers, {220.0f, 380.0f}, {380.0f, 130.0f}, "2 PLAYERS",
                               kBlue, kMenuLayer + 1, nullptr);
  oneMarker = Tick(world, &one->game_object(), kMenuLayer + 2, {150.0f, 40.0f});
  twoMarker = Tick(world, &two->game_object(), kMenuLayer + 2, {150.0f, 40.0f});
  twoMarker->set_active(true);
  kv::Ref<kv::GameObject> oneRef = oneMarker, twoRef = twoMarker;
  auto players = [modeRef, oneRef, twoRef](bool soloGame) {
    if (BossFightManager* m = modeRef.get()) m->SetPlayers(soloGame);
    if (kv::GameObject* o = oneRef.get()) o->set_active(soloGame);
    if (kv::GameObject* o = twoRef.get()) o->set_active(!soloGame);
  };
  one->on_click.add_listener([players] { players(true); });
  two->on_click.add_listener([players] { players(false); });

  kv::Button* shared = MakeButton(world, menu, buttons::kSharedLife, {-220.0f, 200.0f}, {380.0f, 110.0f},
                                  "SHARED LIFE", kPanel, kMenuLayer + 1, [modeRef] {
                                    BossFightManager* m = modeRef.get();
                                    if (m == nullptr) return;
                                    if (m->isSolo) {
                                      if (Warning* warning = Warning::Instance())
                                        warning->ShowWarning_Buttons("Two players only");
                                      return;
                                    }
                                    m->ToggleSharedLife(false);
                                  });
  mode->sharedLifeToggle = Tick(world, &shared->game_object(), kMenuLayer + 2, {150.0f, 30.0f});
  kv::Button* last = MakeButton(world, menu, buttons::kLastChance, {220.0f, 200.0f}, {380.0f, 110.0f}, "LAST CHANCE",
                                kPanel, kMenuLayer + 1, [modeRef] {
                                  BossFightManager* m = modeRef.get();
                                  if (m == nullptr) return;
                                  if (m->isSolo) {
                                    if (Warning* warning = Warning::Instance())
                                      warning->ShowWarning_Buttons("Two players only");
                                    return;
                                  }
                                  m->ToggleLastChance(false);
                                });
  mode->lastChanceToggle = Tick(world, &last->game_object(), kMenuLayer + 2, {150.0f, 30.0f});

  kv::Ref<kv::GameObject> menuRef = menu;
  auto difficulty = [modeRef, menuRef](int level) {
    if (kv::GameObject* m = menuRef.get()) m->set_active(false);
    if (BossFightManager* m = modeRef.get()) m->SetDifficulty(level);
  };
  MakeButton(world, menu, buttons::kNormal, {0.0f, -20.0f}, {620.0f, 150.0f}, "NORMAL", kBlue, kMenuLayer + 1,
             [difficulty] { difficulty(1); });
  MakeButton(world, menu, buttons::kHard, {0.0f, -200.0f}, {620.0f, 150.0f}, "HARD", kRed, kMenuLayer + 1,
             [difficulty] { difficulty(2); });
  kv::GameObject* record = Node(world, menu, "Campaign Record", {0.0f, -340.0f});
  auto* recordLine = record->add_component<Stats_BF_Endless>();
  recordLine->recordText = Label(world, record, "-", 36.0f, kBlueLight, kMenuLayer, {160.0f, 0.0f});
  Label(world, record, "FURTHEST LEVEL", 30.0f, kv::Color::white(), kMenuLayer, {-120.0f, 0.0f});

  // Options panel.
  auto [optionsWindow, optionsContent] = MakeWindow(world, menu, "Options Window", {0.0f, -200.0f});
  Panel(optionsContent, {860.0f, 1100.0f}, kPanel, kMenuLayer + 10, "");
  Label(world, optionsContent, "OPTIONS", 70.0f, kGold, kMenuLayer + 10, {0.0f, 470.0f});
  Label(world, optionsContent, "GAME SPEED", 34.0f, kv::Color::white(), kMenuLayer + 10, {0.0f, 370.0f});
  // NOTE: the options live on the shell's object, not in the hidden panel, so
  // that the stored values apply at every start, not once the panel opens.
  auto* modifiers = app->add_component<Modifiers>();
  scene.modifiers = modifiers;
  kv::Ref<Modifiers> modRef = modifiers;
  for (int level = 1; level <= 3; ++level) {
    static const char* kSpeedNames[] = {"Speed 1", "Speed 2", "Speed 3"};
    static const char* kSpeedCaptions[] = {"x1", "x1.5", "x3"};
    kv::Button* b = MakeButton(world, optionsContent, kSpeedNames[level - 1],
                               {(static_cast<float>(level) - 2.0f) * 250.0f, 270.0f}, {220.0f, 110.0f},
                               kSpeedCaptions[level - 1], kBlue, kMenuLayer + 11, [modRef, level] {
                                 if (Modifiers* m = modRef.get()) m->SetSpeedLevel(level);
                               });
    modifiers->speedLevelToggles[static_cast<std::size_t>(level - 1)] = Tick(world, &b->game_object(), kMenuLayer + 12, {85.0f, 35.0f});
    optionsWindow->buttons.emplace_back(b);
  }
  auto toggle = [&](const char* name, const char* caption, float y, std::function<void()> action) {
    kv::Button* b = MakeButton(world, optionsContent, name, {0.0f, y}, {640.0f, 110.0f}, caption, kPanel,
                               kMenuLayer + 11, std::move(action));
    optionsWindow->buttons.emplace_back(b);
    return Tick(world, &b->game_object(), kMenuLayer + 12, {280.0f, 30.0f});
  };
  modifiers->playerSwitchToggle = toggle("Player Switch", "PLAYER SWITCH", 120.0f, [modRef] {
    if (Modifiers* m = modRef.get()) m->TogglePlayerSwitch();
  });
  modifiers->bestPerformanceToggle = toggle("Best Performance", "BEST PERFORMANCE", -10.0f, [modRef] {
    if (Modifiers* m = modRef.get()) m->ToggleBestPerformance();
  });
  modifiers->vibrateToggle = toggle("Vibrate", "VIBRATION", -140.0f, [modRef] {
    if (Modifiers* m = modRef.get()) m->ToggleVibrate();
  });
  auto* mute = app->add_component<SoundManager>();
  kv::Ref<SoundManager> muteRef = mute;
  kv::GameObject* muteTick = toggle("Mute", "MUTE", -270.0f, [muteRef] {
    if (SoundManager* s = muteRef.get()) s->Toggle();
  });
  mute->muted = muteTick;
  kv::Ref<Window> optionsRef = optionsWindow;
  optionsWindow->buttons.emplace_back(MakeButton(world, optionsContent, buttons::kOptionsClose, {0.0f, -430.0f},
                                                 {420.0f, 110.0f}, "CLOSE", kRed, kMenuLayer + 11, [optionsRef] {
                                                   if (Window* o = optionsRef.get()) o->Disappear();
                                                 }));
  MakeButton(world, menu, buttons::kOptions, {0.0f, -520.0f}, {420.0f, 110.0f}, "OPTIONS", kPanel, kMenuLayer + 1,
             [optionsRef] {
               if (Window* o = optionsRef.get()) o->Appear();
             });

  // ---- start-up
  kv::GameObject* starter = world.create_object("Main Scene Start");
  auto* start = starter->add_component<MainSceneStart>();
  start->redShip = scene.redShip;
  start->blueShip = scene.blueShip;
  start->mode = mode;
  const glm::vec2 redBox = match.content.red.box;
  const glm::vec2 blueBox = match.content.blue.box;
  start->redBody = {1, 0.0f, 0.0f, redBox.x, redBox.y};
  start->blueBody = {1, 0.0f, 0.0f, blueBox.x, blueBox.y};
  infoPanel->Open();

  if (Autoplay* autoplay = world.service<Autoplay>()) autoplay->Attach(world, starter);
  kv::Input::ensure(world);
  return scene;
}

void BuildMainScene(kv::World& world) { BuildMain(world); }

}  // namespace korvane
