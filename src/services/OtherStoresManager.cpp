/*
 * Turns the selected store into two switches, rate and ad, and applies them to whichever panels
 * are referenced. It runs on awake, and Configure() must be called again for a later change of
 * store to show.
 */
#include "services/OtherStoresManager.h"

#include "core/Prefs.h"
#include "services/OtherGameAD.h"
#include "services/WatchAD.h"
#include "shell/Manager.h"

void OtherStoresManager::awake() { Configure(); }

void OtherStoresManager::Configure() {
  switch (currentStore) {
    case Store::GoogleStore:
      rate = true;
      ad = true;
      break;
    case Store::AppleStore:
    case Store::Other:
      rate = false;
      ad = false;
      break;
    // Keeps rate and ad as already set on the component.
    case Store::Custom:
      break;
  }
  if (kv::GameObject* info = rateInfo.get()) info->set_active(rate);
  if (kv::GameObject* code = rateRedeemCode.get()) code->set_active(rate);
  if (OtherGameAD* promotion = otherGameAD.get()) promotion->set_enabled(ad);
  if (WatchAD* panel = watchAD.get()) panel->showAD = ad;
  if (kv::GameObject* main = mainAD.get()) main->set_active(ad);
  // Without ratings the rating prompt never comes.
  if (!rate) Prefs::SetInt(Manager::kRateUs, 1);
}
