#pragma once

#include "core/Services.h"

// Where each ticket grant is reported for the leaderboards, answered by the
// backend client. Without one (offline tools, tests) a grant stays local.
class TicketUploads {
 public:
  virtual ~TicketUploads() = default;
  // Uploads the stored total (not the amount); a failed upload never undoes
  // the grant, as the next start-up uploads the total again.
  virtual void Update_Tickets_DB(int additionalTickets, bool addToWeekly) = 0;

  static TicketUploads* In(const kv::World& world) { return Services::Find<TicketUploads>(world); }
};
