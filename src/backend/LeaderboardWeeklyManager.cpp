/*
 * Fills a winners' panel and shows or hides it through animator states. OpenWeekly asks the
 * database for the winners and shows the stats at once; ManageWinners fills up to three rows and
 * plays "Show"; CloseWeekly plays "Hide". The animators' current state names, not flags kept here,
 * tell whether a panel is shown, so those names must begin with "Show" or "Hide".
 */
#include "backend/LeaderboardWeeklyManager.h"

#include <algorithm>

#include "backend/DatabaseManager.h"
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardPlayer.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/transform.h"

namespace {

void Play(const kv::Ref<kv::Animator>& animator, std::string_view state) {
  if (kv::Animator* a = animator.get()) a->play(state);
}

}  // namespace

// A state is tagged by the word its name starts with ("HideInstant" is a
// "Hide" state); an animator that has played nothing yet counts as hidden.
bool LeaderboardWeeklyManager::InStateTagged(const kv::Ref<kv::Animator>& animator, std::string_view tag) {
  const kv::Animator* a = animator.get();
  // Without an animator no tag matches, not even "Hide".
  if (a == nullptr) return false;
  const std::string& state = a->current_state();
  if (state.empty()) return tag == "Hide";
  return state.starts_with(tag);
}

std::vector<LeaderboardPlayer*> LeaderboardWeeklyManager::Rows() const {
  std::vector<LeaderboardPlayer*> rows;
  if (kv::GameObject* parent = listParent.get())
    for (kv::GameObject* child : parent->children())
      if (auto* row = child->get_component<LeaderboardPlayer>()) rows.push_back(row);
  return rows;
}

void LeaderboardWeeklyManager::OpenWeekly() {
  DatabaseManager* db = databaseManager ? databaseManager.get() : DatabaseManager::Instance();
  if (db != nullptr) db->GetWeeklyWinnersLeaderboard(this);
  kv::set_active(dailyStats, true);
}

void LeaderboardWeeklyManager::ManageWinners(const std::vector<LeaderboardEntry>& leaderboardPlayers,
                                             int /*rewardAmount*/, int /*previousTickets*/) {
  const std::vector<LeaderboardPlayer*> rows = Rows();
  // The colour arrays below hold three entries, so count must not pass 3.
  const std::size_t count = std::min({std::size_t{3}, rows.size(), leaderboardPlayers.size()});
  const kv::Color* main[] = {&gold, &silver, &bronze};
  const kv::Color* partner[] = {&goldPartner, &silverPartner, &bronzePartner};
  for (std::size_t i = 0; i < count; ++i) {
    rows[i]->Setup(leaderboardPlayers[i]);
    rows[i]->SetColor(*main[i], *partner[i]);
  }
  kv::set_active(refreshingObject, false);
  kv::set_active(listParent, true);
  kv::set_active(emptyText, !AnyNamed(leaderboardPlayers));
  if (kv::Button* b = refreshButton.get()) b->interactable = true;
  // A refresh while the panel is open finds a "Show" state, so the animation does not start again.
  if (InStateTagged(winnersAnimator, "Hide")) Play(winnersAnimator, "Show");
}

void LeaderboardWeeklyManager::CloseWeekly() {
  if (InStateTagged(rewardsAnimator, "Show")) Play(rewardsAnimator, "Hide");
  bool below = false;
  // A panel whose y is under 30 is hidden even if its state is not a "Show" one: y 12 plays
  // "Hide", while y 30 alone does not.
  if (kv::Animator* a = winnersAnimator.get()) below = a->transform().local_position().y < 30.0f;
  if (InStateTagged(winnersAnimator, "Show") || below) Play(winnersAnimator, "Hide");
  kv::set_active(dailyStats, false);
}

// The new state starts with "Hide", so the next ManageWinners plays "Show" again.
void LeaderboardWeeklyManager::HideWinners() { Play(winnersAnimator, "HideInstant"); }

void LeaderboardWeeklyManager::DBFailed() {}

void LeaderboardWeeklyManager::ClaimRewards() {
  TicketManager* tickets = TicketManager::Instance();
  if (tickets != nullptr) tickets->AddTicket(uncollectedReward, false);
  // Cleared after the payment, so a second claim adds 0.
  uncollectedReward = 0;
  Prefs::SetInt(LeaderboardWeeklyManager::kWeeklyReward, 1);
  if (kv::ParticleEmitter* particles = claimReward_ParticleSystem.get()) particles->play();
  if (reward_AudioSouce) reward_AudioSouce();
  if (InStateTagged(rewardsAnimator, "Show")) Play(rewardsAnimator, "Hide");
}
