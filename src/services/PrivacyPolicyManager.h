#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/ref.h"

// The consent step of the start scene: asks for consent to personalised
// adverts where the law requires it and stores the answer in "ads"
// (1 personalised, 0 not), which every advert request reads.
class PrivacyPolicyManager : public kv::Component {
 public:
  static constexpr const char* ADS_PERSONALIZATION_CONSENT = "Ads";

  // Runs once the dialog closed and the answer is stored: load the next scene.
  std::function<void()> onConsentClosed;

  void ShowAD();
  void TermsOfServiceDialogClosed();

 protected:
  void start() override;

 private:
  void DialogClosed();
};

// The start screen's continue logic.
class NextScene : public kv::Component {
 public:
  kv::Ref<PrivacyPolicyManager> privacyPolicyManager;

  void LoadNextScene();
  void PrivacyPolicy_Accepted();
};

// Opens the privacy policy page (the address is a setting).
class PrivacyPolicyOpen : public kv::Component {
 public:
  void OpenPrivacyPolicy();
};
