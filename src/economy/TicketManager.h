#pragma once

#include "core/TicketSink.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "engine/text.h"

class ProgressionBar;

// The one place that changes the ticket, coupon and token balances (all kept
// in the store) and refreshes their labels. Every 20 tickets earned turn into
// one coupon.
class TicketManager : public kv::SceneSingleton<TicketManager>, public TicketSink {
 public:
  // The stored lifetime and weekly tickets.
  static constexpr const char* kTickets = "tickets";
  static constexpr const char* kTicketsWeekly = "tickets_weekly";
  static constexpr int kTicketsPerCoupon = 20;

  kv::Ref<kv::Text> ticketAmount_Text;
  kv::Ref<kv::Text> couponAmount_Text;
  kv::Ref<kv::Text> tokenAmount_Text;
  kv::Ref<ProgressionBar> couponProgress;

  void AddTicket(int ticketAmount, bool addToWeekly) override;
  // Developer buttons only: no weekly count, event notice or hint refresh.
  void AddTicketDev(int ticketAmount);
  void AddTicketDevDaily(int ticketAmount);
  // Any amount, negative too; the spending screens check the balance first.
  void AddCoupons(int couponAmount);
  void AddTokens(int tokenAmount);
  void SetCouponProgress(int newTickets);

  void RefreshUI_Tickets(int newAmount);
  void RefreshUI_Coupons(int newAmount);
  void RefreshUI_Tokens(int newAmount);
  void RefreshUI_CouponProgress();

 protected:
  void awake() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  void UploadTickets(int ticketAmount, bool addToWeekly);
};
