/*
 * Leads the player from the start screen through the advert consent step to the next scene.
 * NextScene asks the manager for consent on the first pass, the manager stores the answer in
 * "ads", and onConsentClosed lets the owner carry on from there.
 */
#include "services/PrivacyPolicyManager.h"

#include "engine/device_service.h"
#include "engine/log.h"
#include "engine/world.h"
#include "services/ConsentService.h"
#include "core/Prefs.h"

namespace {

kv::ConsentSection AdsSection() {
  kv::ConsentSection section;
  section.id = PrivacyPolicyManager::ADS_PERSONALIZATION_CONSENT;
  section.title = "Ads Personalization";
  section.description =
      "When enabled, you'll see ads that are more relevant to you. Otherwise, you will still receive ads, but "
      "they will no longer be tailored toward you.";
  section.show_toggle = true;
  section.toggle_default = true;
  return section;
}

}  // namespace

void PrivacyPolicyManager::start() {
  const kv::ConsentService& consent = kv::ConsentService::Of(world());
  kv::log_info("Terms of Service has been accepted: {}", consent.terms_of_service_accepted() ? "True" : "False");
  kv::log_info("Ads personalization consent state: {}",
               kv::ConsentStateName(consent.state(ADS_PERSONALIZATION_CONSENT)));
  kv::log_info("Is user possibly located in the EEA: {}", consent.consent_required() ? "True" : "False");
}

void PrivacyPolicyManager::ShowAD() {
  // Personalised is the value that stands when no consent is required; otherwise DialogClosed()
  // replaces it with the answer.
  Prefs::SetInt("ads", 1);
  kv::ConsentService& consent = kv::ConsentService::Of(world());
  if (!consent.consent_required() || consent.dialog_showing()) return;
  // The dialog may close after this component is gone, so the callback holds a Ref and does
  // nothing once it is empty.
  kv::Ref<PrivacyPolicyManager> self(this);
  consent.show_dialog({AdsSection()}, [self] {
    if (PrivacyPolicyManager* manager = self.get()) manager->DialogClosed();
  });
}

void PrivacyPolicyManager::DialogClosed() {
  // Only an explicit Yes counts; every other state is stored as 0.
  const bool personalised = kv::ConsentService::Of(world()).state(ADS_PERSONALIZATION_CONSENT) == kv::ConsentState::Yes;
  Prefs::SetInt("ads", personalised ? 1 : 0);
  // The answer must outlive a run that ends in the main scene's first frame.
  Prefs::Save();
  TermsOfServiceDialogClosed();
  // Runs last because it may leave the scene, and the answer has to be stored by then.
  if (onConsentClosed) onConsentClosed();
}

void PrivacyPolicyManager::TermsOfServiceDialogClosed() { kv::log_info("Accepted Terms of Service"); }

void NextScene::LoadNextScene() {
  // The dialog answers for the screen behind it.
  if (kv::ConsentService::Of(world()).dialog_showing()) return;
  if (Prefs::HasKey("PrivacyPolicy")) {
    world().load_scene(world().scene_index() + 1);
    return;
  }
  // The first call records the key and starts the consent step without changing scene. Once the
  // key exists, later calls go straight to the next scene index.
  Prefs::SetInt("PrivacyPolicy", 1);
  if (PrivacyPolicyManager* manager = privacyPolicyManager.get()) manager->ShowAD();
}

void NextScene::PrivacyPolicy_Accepted() { world().load_scene(world().scene_index() + 1); }

void PrivacyPolicyOpen::OpenPrivacyPolicy() {
  // The device opens only web and mail addresses, never through a shell.
  kv::World& w = world();
  kv::DeviceService::Of(w).open_url(kv::SettingsService::Of(w).links.privacy_policy);
}
