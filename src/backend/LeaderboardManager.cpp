/*
 * Drives the leaderboard screen as a chain of requests: OpenLeaderboards asks for the player's own
 * place, SetMyLeaderboard shows it and asks for the list, and SetPlayers fills the rows and, on
 * the weekly tab, opens the winners' panel. isAllTime picks the board for both requests, so it has
 * to be set before the chain starts. The refresh button stays locked until SetPlayers ends the
 * chain, while a separate cooldown routine unlocks the tabs.
 */
#include "backend/LeaderboardManager.h"

#include <algorithm>
#include <string>

#include "backend/BackendTransport.h"
#include "backend/DatabaseManager.h"
#include "backend/LeaderboardPlayer.h"
#include "backend/LeaderboardWeeklyManager.h"

namespace {

void SetInteractable(const kv::Ref<kv::Button>& button, bool on) {
  if (kv::Button* b = button.get()) b->interactable = on;
}

}  // namespace

bool AnyNamed(const std::vector<LeaderboardEntry>& entries) {
  for (const LeaderboardEntry& e : entries)
    if (!e.name.empty()) return true;
  return false;
}

// Rows come in child order, which SetPlayers takes as the ranking; children without a
// LeaderboardPlayer are skipped.
std::vector<LeaderboardPlayer*> LeaderboardManager::Rows() const {
  std::vector<LeaderboardPlayer*> rows;
  if (kv::GameObject* parent = listParent.get())
    for (kv::GameObject* child : parent->children())
      if (auto* row = child->get_component<LeaderboardPlayer>()) rows.push_back(row);
  return rows;
}

void LeaderboardManager::InvokeAllTime() {
  if (firstOpen) {
    firstOpen = false;
    OpenLeaderboards();
    return;
  }
  // NOTE: the press goes through while the tabs are locked too, so the
  // screen always comes back to the all-time board.
  if (kv::Button* button = allTimeButton.get())
    button->on_click.invoke();
  else
    OpenAllTime();
}

void LeaderboardManager::OpenLeaderboards() {
  // NOTE: a tab switch has just started 3 s; opening the board must not cut
  // that short, so the tabs stay locked 3 s after the last switch.
  const double now = world().time().unscaled_time;
  // After a switch at 10 s the lock ends at 13. Opening at 10.5 needs 12.5, so that lock is kept;
  // opening at 11.5 needs 13.5, so a new 2 s lock starts.
  if (!tabCooldown_ || tabCooldownEnd_ < now + 2) StartTabCooldown(2);
  SetInteractable(refreshButton, false);
  GetMyLeaderboard();
}

void LeaderboardManager::ShowBusy() {
  // A run given no backend never answers; saying so beats a busy sign that
  // never ends.
  const BackendTransport* transport = world().service<BackendTransport>();
  if (transport != nullptr && !transport->Answers())
    if (kv::GameObject* o = refreshingObject.get())
      if (kv::Text* t = o->get_component<kv::Text>()) t->text = "Offline: no scores";
  kv::set_active(emptyText, false);
  kv::set_active(ticketIcon, false);
  kv::set_active(refreshingObject, true);
  kv::set_active(listParent, false);
}

void LeaderboardManager::GetMyLeaderboard() {
  ShowBusy();
  // Resets the texts so that the other board's numbers do not stand there while this one loads.
  if (kv::Text* t = weeklyCollectedTickets_Text.get()) t->text.assign(1, '0');
  if (kv::Text* t = place_Text.get()) t->text.clear();
  // An assigned databaseManager wins over the global instance.
  DatabaseManager* db = databaseManager ? databaseManager.get() : DatabaseManager::Instance();
  if (db != nullptr) db->GetMyLeaderboard(this, isAllTime);
}

void LeaderboardManager::SetMyLeaderboard(int place, int tickets) {
  if (kv::Text* t = place_Text.get()) {
    t->text = std::to_string(place);
    t->text += '.';
  }
  if (kv::Text* t = weeklyCollectedTickets_Text.get()) t->text = std::to_string(tickets);
  RefreshLeaderboard();
}

void LeaderboardManager::RefreshLeaderboard() {
  ShowBusy();
  SetInteractable(refreshButton, false);
  DatabaseManager* db = databaseManager ? databaseManager.get() : DatabaseManager::Instance();
  if (db != nullptr) db->GetLeaderboardPlayers(this, isAllTime);
}

void LeaderboardManager::SetPlayers(const std::vector<LeaderboardPlayer_Data>& leaderboardPlayers) {
  const std::vector<LeaderboardPlayer*> rows = Rows();
  // Takes the smallest of the three sizes, so neither index below runs out of range: 8 rows and 20
  // entries fill 8.
  const std::size_t count = std::min({static_cast<std::size_t>(kMaxRows), rows.size(), leaderboardPlayers.size()});
  for (std::size_t i = 0; i < count; ++i) {
    rows[i]->Setup(leaderboardPlayers[i]);
    switch (i) {
      case 0: rows[i]->SetColor(gold, goldPartner); break;
      case 1: rows[i]->SetColor(silver, silverPartner); break;
      case 2: rows[i]->SetColor(bronze, bronzePartner); break;
      default: rows[i]->SetColor(normal, normalPartner); break;
    }
  }
  kv::set_active(ticketIcon, true);
  kv::set_active(refreshingObject, false);
  kv::set_active(listParent, true);
  kv::set_active(emptyText, !AnyNamed(leaderboardPlayers));
  SetInteractable(refreshButton, true);
  if (!isAllTime)
    if (LeaderboardWeeklyManager* weekly = leaderboardWeeklyManager.get()) weekly->OpenWeekly();
}

void LeaderboardManager::OpenWeekly() {
  // Starts before the early return, so pressing the tab already open renews the lock time too. The
  // 3 s set here also outlast the 2 s that OpenLeaderboards asks for, so that call leaves them
  // alone.
  StartTabCooldown(3);
  if (!isAllTime) return;
  isAllTime = false;
  SetInteractable(allTimeButton, false);
  kv::set_active(allTimeHider, true);
  OpenLeaderboards();
}

void LeaderboardManager::OpenAllTime() {
  StartTabCooldown(3);
  if (isAllTime) return;
  if (LeaderboardWeeklyManager* weekly = leaderboardWeeklyManager.get()) weekly->CloseWeekly();
  SetInteractable(dailyButton, false);
  kv::set_active(dailyHider, true);
  isAllTime = true;
  OpenLeaderboards();
}

void LeaderboardManager::StartTabCooldown(float seconds) {
  // A routine left running would unlock the tabs at its own earlier end and clear the handle of
  // the new one.
  if (tabCooldown_) stop_routine(tabCooldown_);
  tabCooldownEnd_ = world().time().unscaled_time + seconds;
  tabCooldown_ = start_routine(TabCooldown(seconds));
}

// Unlocks both tabs, as it is not told which one was locked. The emptied handle tells
// OpenLeaderboards that no lock runs.
kv::Routine LeaderboardManager::TabCooldown(float seconds) {
  co_await kv::wait_realtime(seconds);
  tabCooldown_ = {};
  SetInteractable(allTimeButton, true);
  SetInteractable(dailyButton, true);
  kv::set_active(allTimeHider, false);
  kv::set_active(dailyHider, false);
}
