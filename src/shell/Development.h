#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/text.h"

// The developer panel: the ticket total, tickets added straight to the
// store (no coupons, no upload) and a restart of the scene.
class Development : public kv::Component {
 public:
  kv::Ref<kv::Text> ticketsText;

  void AddTicket(int tickets);
  void RestartScene();

 protected:
  void on_enable() override;

 private:
  void ShowTickets();
};
