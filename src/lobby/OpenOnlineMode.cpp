#include "lobby/OpenOnlineMode.h"

#include <algorithm>
#include <cctype>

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
    std::string name = "NoName";
    for (int i = 0; i < 3; ++i) name += static_cast<char>('0' + world().random().range(0, 10));
    Prefs::SetString("name", name);
  }
  if (kv::Button* button = onlineButton.get()) button->on_click.invoke();
}
