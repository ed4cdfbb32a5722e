/*
 * Shows the badge at start while the stored DailyTicket value is above zero, storing 0 first when
 * the key is missing.
 */
#include "shop/ShopButton.h"

#include "core/Prefs.h"

void ShopButton::start() {
  if (!Prefs::HasKey("DailyTicket")) Prefs::SetInt("DailyTicket", 0);
  if (kv::GameObject* badge = storeNotification.get()) badge->set_active(Prefs::GetInt("DailyTicket") > 0);
}
