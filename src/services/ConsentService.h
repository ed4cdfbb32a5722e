#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/world.h"

namespace kv {

enum class ConsentState { Unknown, Yes, No };

const char* ConsentStateName(ConsentState state);

// One section of the consent dialog: a choice the player makes.
struct ConsentSection {
  std::string id;
  std::string title;
  std::string description;
  bool show_toggle = true;
  bool toggle_default = true;
};

// The privacy-consent service: whether consent must be asked, the dialog
// that asks it, and the answers. Main thread only; the dialog's close is
// reported during poll().
class ConsentService : public Service {
 public:
  // The player may be where the law requires consent to personalised adverts.
  virtual bool consent_required() const = 0;
  virtual bool dialog_showing() const = 0;
  virtual void show_dialog(std::vector<ConsentSection> sections, std::function<void()> closed) = 0;
  virtual ConsentState state(const std::string& section_id) const = 0;
  virtual bool terms_of_service_accepted() const = 0;

  // The world's service; a world without one gets the local service.
  static ConsentService& Of(World& world);
};

// The consent service of this build. A desktop cannot tell where its player
// is, so it takes consent as required. The dialog itself is drawn by the
// scene: a presenter registers itself and is handed the sections to show;
// it answers through close_dialog(). With no presenter the dialog closes at
// once with every section unknown, which counts as no consent.
class LocalConsentService : public ConsentService {
 public:
  using Presenter = std::function<void(const std::vector<ConsentSection>&)>;

  explicit LocalConsentService(bool consent_required = true) : required_(consent_required) {}

  bool consent_required() const override { return required_; }
  bool dialog_showing() const override { return showing_; }
  void show_dialog(std::vector<ConsentSection> sections, std::function<void()> closed) override;
  ConsentState state(const std::string& section_id) const override;
  bool terms_of_service_accepted() const override { return terms_accepted_; }
  void poll(World& world) override;

  // The dialog's answer: the state of each section; closing it accepts the
  // terms of service.
  void close_dialog(const std::map<std::string, ConsentState>& answers);
  void set_presenter(Presenter presenter) { presenter_ = std::move(presenter); }
  void clear_presenter() { presenter_ = nullptr; }
  const std::vector<ConsentSection>& sections() const { return sections_; }

  // The local service of a world, or null.
  static LocalConsentService* Find(World& world);

 private:
  bool required_;
  bool showing_ = false;
  bool terms_accepted_ = false;
  std::vector<ConsentSection> sections_;
  std::map<std::string, ConsentState> states_;
  std::function<void()> closed_;
  bool close_pending_ = false;
  Presenter presenter_;
};

}  // namespace kv
