/*
 * Assembles the whole main scene by calling the part builders in a fixed order. Most of them
 * receive the same MainScene, whose pointers start null, and later steps use what earlier ones
 * stored there, so moving a call can hand a builder a null pointer. The match and boss content
 * come first, then the match windows, the menu with its own windows, and at the end the start
 * object and the optional autoplay.
 */
#include "scenes/main_scene.h"

#include <optional>
#include <string>

#include "bosses/BossContent.h"
#include "bosses/BossTemplates.h"
#include "bot/Autoplay.h"
#include "engine/input.h"
#include "engine/world.h"
#include "modes/RecordLines.h"
#include "scenes/main/main_parts.h"
#include "shell/MenuManager.h"

namespace korvane {

MainScene BuildMain(kv::World& world, const std::filesystem::path& dataDir) {
  std::string error;
  std::optional<BossContent> content = BossContent::Load(dataDir, &error);
  // Loading does not touch the world, so a failure here throws before anything has been built.
  if (!content) throw ContentError(error);

  MainScene scene;
  scene.match = BuildMatchScene(world, dataDir);
  // The content is moved into the library; from here on read library.content, not the local
  // optional.
  BossLibrary& library = RegisterBossTemplates(world, std::move(*content));
  main_scene::RegisterBonusLife(world);

  // Stays open until the function returns, so the shell and all that follows are built inside it,
  // while the match and the templates above are not.
  kv::World::BuildScope build(world);
  const ui::Kit ui(world, main_scene::kMenuLayer);
  const main_scene::Shell shell = main_scene::BuildShell(world);
  scene.roster = BuildRoster(world, scene.match, library.content);
  main_scene::BuildBossFightMode(world, scene);

  kv::GameObject* windows = main_scene::BuildMatchWindows(world, scene);
  main_scene::BuildSelectionPanels(ui, windows, scene);
  // Dereferences scene.bossFight, so it has to be set by this point.
  main_scene::BuildLastChanceMarks(ui.On(main_scene::kPauseButtonLayer), windows, *scene.bossFight);
  main_scene::BuildUpgradeScreen(ui, windows, scene);
  main_scene::BuildPause(ui, windows, scene);
  main_scene::BuildEndScreens(ui, windows, scene);
  scene.versus = main_scene::BuildVersus(ui, windows, scene);
  scene.brickBreaker = main_scene::BuildBrickBreaker(ui, windows, scene, dataDir);
  main_scene::BuildWarningBanner(ui, windows, scene);
  scene.online = main_scene::BuildOnlineMatch(ui, windows, scene);

  BossFightInfo* records = main_scene::BuildBossFightMenu(ui, scene, shell);
  main_scene::BuildEndlessAndDaily(ui, windows, scene);
  main_scene::BuildOptions(ui, scene, shell);
  const main_scene::StatisticsParts statistics = main_scene::BuildStatistics(ui, scene.menu, {0.0f, -520.0f});
  scene.statistics = statistics.window;
  scene.statisticsClose = statistics.close;
  // The opening button is 340 wide and centred on x 0, so it spans -170 to 170 on the row at y
  // -645.
  const main_scene::VipParts vip = main_scene::BuildVipPanel(ui, shell, scene.menu, {0.0f, -645.0f});
  scene.vip = vip.window;
  scene.vipClose = vip.close;
  const main_scene::BackgroundParts backgrounds =
      main_scene::BuildBackgroundWindow(ui, scene.menu, scene.match, {-340.0f, -645.0f});
  scene.backgrounds = backgrounds.window;
  scene.backgroundsClose = backgrounds.close;
  main_scene::BuildNotices(ui, scene, shell);
  main_scene::BuildCarousel(ui, scene, shell);
  main_scene::BuildShopScreen(ui, scene, shell, dataDir);
  scene.lobby = main_scene::BuildOnline(ui, scene);
  // The carousel takes no keys while one of the boss-fight screen's windows is open.
  scene.menus->overlays.emplace_back(statistics.window->content);
  scene.menus->overlays.emplace_back(vip.window->content);
  scene.menus->overlays.emplace_back(backgrounds.window->content);
  kv::GameObject* starter = main_scene::BuildStart(world, scene);
  // Held back since the menu was built, so that the records open on a finished scene.
  records->Open();
  if (Autoplay* autoplay = world.service<Autoplay>()) autoplay->Attach(world, starter);
  kv::Input::ensure(world);
  return scene;
}

// Takes the default data directory and drops the returned pointers; the built objects stay in the
// world.
void BuildMainScene(kv::World& world) { BuildMain(world); }

}  // namespace korvane
