#include "lobby/OpenOnlineMode.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "core/Prefs.h"
#include "engine/button.h"
#include "engine/world.h"

bool OpenOnlineMode::HasOwnName(bool exists, const std::string& name) {
  if (!exists) return false;
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find("NONAME") == std::string::npos;
}

void OpenOnlineMode::OpenOnline() {
  if (!HasOwnName(Prefs::HasKey("name"), Prefs::GetString("name"))) {
    // NOTE: drawn from the device, not from the game's generator: every
    // device starts that one from the same seed, and two players of one
    // name never see each other's rooms.
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string name = "NoName";
    for (int i = 0; i < 3; ++i) name += static_cast<char>('0' + digit(device));
    Prefs::SetString("name", name);
  }
  if (kv::Button* button = onlineButton.get()) button->on_click.invoke();
}
