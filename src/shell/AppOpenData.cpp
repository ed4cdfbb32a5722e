#include "shell/AppOpenData.h"

#include "core/Prefs.h"
#include "shell/Manager.h"

void AppOpenData::CountAppStart() {
  Prefs::Increment("appOpens");
  Prefs::Increment(AppOpenData::kStartups);
  Prefs::DeleteKey("Online_Warning");
  Prefs::SetInt(Manager::kPreviousGameTime, 0);
}

void AppOpenData::on_enable() {
  if (counted_) return;
  counted_ = true;
  CountAppStart();
  // The start scene runs once per app start; the quit hook is registered at
  // most once per world, so an earlier call from main() is not repeated.
  Manager::RunOnStart(world());
}
