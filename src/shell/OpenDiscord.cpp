/*
 * Passes a button press to Manager; without a Manager nothing happens.
 */
#include "shell/OpenDiscord.h"

#include "shell/Manager.h"

void OpenDiscord::Open() {
  if (Manager* manager = Manager::Instance()) manager->OpenDiscord();
}
