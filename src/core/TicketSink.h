#pragma once

#include "core/Services.h"

// Where the tickets a match pays go, answered by the ticket manager.
class TicketSink {
 public:
  virtual ~TicketSink() = default;
  virtual void AddTicket(int ticketAmount, bool addToWeekly) = 0;

  static TicketSink* In(const kv::World& world) { return Services::Find<TicketSink>(world); }
};
