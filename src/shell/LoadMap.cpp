#include "shell/LoadMap.h"

#include "core/Prefs.h"

void LoadMap::awake() {
  const kv::Ref<kv::Button>* buttons[] = {&map1, &map2, &map3, &map4};
  const int map = Prefs::GetInt("Map");
  if (map < 1 || map > 4) return;
  // NOTE: the button's own action, not a tap: a map not yet earned is
  // restored too, as the stored choice says.
  if (kv::Button* b = buttons[map - 1]->get()) b->on_click.invoke();
}
