#include "backend/LeaderboardPlayer.h"

#include <string>

#include "backend/BackendAnswers.h"
#include "backend/PlayerNameSettingManager.h"
#include "core/Prefs.h"

void LeaderboardPlayer::Setup(const LeaderboardEntry& entry) {
  // A place nobody holds yet is no row at all, rather than a blank and a 0.
  game_object().set_active(!entry.name.empty());
  // NOTE: an unnamed player must not match the empty names of unfilled places.
  if (kv::GameObject* outline = yourOutline.get())
    outline->set_active(!entry.name.empty() && entry.name == Prefs::GetString(PlayerNameSettingManager::kName));
  if (kv::Text* t = name_Text.get()) t->text = entry.name;
  if (kv::Text* t = tickets_Text.get()) t->text = std::to_string(entry.tickets);
  if (kv::Text* t = place_Text.get()) {
    t->text = entry.place;
    t->text += '.';
  }
  if (kv::GameObject* o = solo.get()) o->set_active(entry.isSolo);
  if (kv::GameObject* o = duo.get()) o->set_active(!entry.isSolo);
}

void LeaderboardPlayer::SetColor(const kv::Color& first, const kv::Color& second) {
  for (const auto& icon : partner1_Icons)
    if (kv::Image* i = icon.get()) i->color = first;
  for (const auto& icon : partner2_Icons)
    if (kv::Image* i = icon.get()) i->color = second;
}
