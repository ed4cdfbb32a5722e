/*
 * Holds the consent answers and runs the dialog's life cycle. show_dialog() hands the sections to
 * a presenter, close_dialog() records the answers, and the next poll() runs the caller's callback.
 */
#include "services/ConsentService.h"

#include <memory>

namespace kv {

const char* ConsentStateName(ConsentState state) {
  switch (state) {
    case ConsentState::Yes:
      return "Yes";
    case ConsentState::No:
      return "No";
    case ConsentState::Unknown:
      break;
  }
  return "Unknown";
}

ConsentService& ConsentService::Of(World& world) {
  if (auto* service = world.service<ConsentService>()) return *service;
  return world.add_service<ConsentService>(std::make_unique<LocalConsentService>());
}

LocalConsentService* LocalConsentService::Find(World& world) {
  return dynamic_cast<LocalConsentService*>(world.service<ConsentService>());
}

// While a dialog is open, a further call is ignored together with its callback. The state is
// stored before the presenter runs, so a presenter may answer from inside its own call.
void LocalConsentService::show_dialog(std::vector<ConsentSection> sections, std::function<void()> closed) {
  if (showing_) return;
  showing_ = true;
  sections_ = std::move(sections);
  closed_ = std::move(closed);
  if (presenter_) {
    presenter_(sections_);
  } else {
    close_dialog({});
  }
}

ConsentState LocalConsentService::state(const std::string& section_id) const {
  auto it = states_.find(section_id);
  return it == states_.end() ? ConsentState::Unknown : it->second;
}

void LocalConsentService::close_dialog(const std::map<std::string, ConsentState>& answers) {
  if (!showing_) return;
  // Sections missing from the answers keep their earlier state; one never answered reads as
  // Unknown.
  for (const auto& [id, answer] : answers) states_[id] = answer;
  terms_accepted_ = true;
  showing_ = false;
  close_pending_ = true;
}

void LocalConsentService::poll(World&) {
  if (!close_pending_) return;
  close_pending_ = false;
  // The callback is moved out first, so it may itself call show_dialog() and store a new one.
  if (auto closed = std::move(closed_)) closed();
}

}  // namespace kv
