/*
 * Builds the arena screen's row of map buttons and wires it to two components. A MapManager on the
 * row gets the rims, the faces that can be locked and the rim colours, and each button calls its
 * Switch with the map's id. A LoadMap gets buttons 1 to 4 and sits on the separate keeper object,
 * so it does not depend on the screen being awake. The row has to be filled before LoadMap takes
 * its buttons from the array.
 */
#include <array>
#include <string>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "shell/LoadMap.h"
#include "shell/MapManager.h"

namespace korvane::main_scene {

namespace {

constexpr float kSize = 130.0f;
constexpr float kEdge = 10.0f;
constexpr float kSpacing = 160.0f;
constexpr kv::Color kChristmasEdge = kv::Color::rgb8(0x5d, 0xff, 0x9a);

}  // namespace

void BuildArenaMaps(const ui::Kit& ui, kv::GameObject* screen, kv::Button* openArena, kv::GameObject* keeper) {
  const ui::Kit edges = ui.On(ui.layer() + 1);
  const ui::Kit faces = ui.On(ui.layer() + 2);
  kv::GameObject* row = ui.Node(screen, "Arena Maps", {0.0f, -370.0f});
  auto* maps = row->add_component<MapManager>();
  maps->selectedColor = ui::kGold;
  maps->defaultEdgeColor = ui::kPanelEdge;
  maps->christmasEdgeColor = kChristmasEdge;
  faces.Caption(row, "ARENA MAP", 34.0f, ui::kWhite, {0.0f, 110.0f});
  std::array<kv::Button*, MapManager::kMaps> buttons{};
  for (int id = 0; id < MapManager::kMaps; ++id) {
    // Id 2 lands in the middle: id 0 is at (0 - 2) * 160 = -320, id 3 at 160. Rims are 130 + 2 *
    // 10 = 150 wide, which leaves 10 between neighbours.
    const glm::vec2 at = {(static_cast<float>(id) - 2.0f) * kSpacing, 0.0f};
    kv::GameObject* slot = ui.Node(row, "Map " + std::to_string(id), at);
    kv::Image* edge = edges.Box("Edge", slot, {0.0f, 0.0f}, {kSize + 2.0f * kEdge, kSize + 2.0f * kEdge},
                                id == 0                            ? ui::kGold
                                : id == MapManager::kChristmasMap ? kChristmasEdge
                                                                  : ui::kPanelEdge);
    maps->edges[static_cast<std::size_t>(id)] = edge;
    // Names and Switch use the id from 0, the face shows it from 1: map 0 reads "1".
    kv::Button* b = faces.PanelButton("Map " + std::to_string(id) + " Button", slot, {0.0f, 0.0f}, {kSize, kSize},
                                      std::to_string(id + 1), ui::kBlue, ui::Calls(maps, &MapManager::Switch, id));
    buttons[static_cast<std::size_t>(id)] = b;
    if (id == 1 || id == 2) {
      // Until it is earned: a locked face in the map's place.
      kv::GameObject* locked = faces.Node(slot, "Locked");
      faces.Panel(locked, {kSize, kSize}, ui::kPanel, "button");
      faces.Label("Lock", locked, {0.0f, 0.0f}, id == 1 ? "" : "Win a daily boss", 22.0f, ui::kDim,
                  kv::HAlign::Center, {kSize - 10.0f, kSize - 10.0f})
          ->wrap = true;
      locked->set_active(false);
      (id == 1 ? maps->map1 : maps->map2) = &b->game_object();
      (id == 1 ? maps->map1Disabled : maps->map2Disabled) = locked;
    }
  }
  // The child's name has to match the label made in the loop, as the text is fetched through it.
  if (kv::GameObject* locked = maps->map1Disabled.get())
    maps->map1DisabledText = locked->find_child("Lock")->get_component<kv::Text>();
  if (openArena != nullptr) openArena->on_click.add_listener(ui::Calls(maps, &MapManager::Open));

  // Map 0 is the arena as it comes, chosen until another is; LoadMap marks
  // a stored choice.
  // On an object that exists from the start: the arena screen wakes later.
  auto* load = keeper->add_component<LoadMap>();
  load->map1 = buttons[1];
  load->map2 = buttons[2];
  load->map3 = buttons[3];
  load->map4 = buttons[4];
}

}  // namespace korvane::main_scene
