/*
 * Builds the shop screen: the coupon balance, the item tabs, the daily ticket, the reset timers
 * and the redeem-code window. A press on a tile goes to its ShopItem, which knows the one buy
 * window that the tiles share and the template for its preview. Tabs only show and hide lists that
 * are built up front. Windows are children of the canvas, apart from the screen, so the last step
 * tells the shop's back key and the menus about them. The screen, canvas, bar buttons and menus of
 * the scene must exist before this runs.
 */
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/particle_emitter.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "scenes/shop_content.h"
#include "modes/DailyBossSchedule.h"
#include "services/AdvertisementManager.h"
#include "players/KeyBindings.h"
#include "shell/BackButton.h"
#include "shell/KeyInvokeButton.h"
#include "shell/MenuManager.h"
#include "shell/PulseAnimation.h"
#include "shell/SuddenAppearAnimation.h"
#include "shop/DailyTicket.h"
#include "shop/RedeemCode.h"
#include "shop/RefreshRewards.h"
#include "shop/ResetTimer_DB.h"
#include "shop/ShopButton.h"
#include "shop/ShopBuyWindow.h"
#include "shop/ShopItem.h"
#include "shop/ShopItemList.h"

namespace korvane::main_scene {

namespace {

// A tile's size without its gaps. BuildTile adds 30 between columns and 20 between rows, so the
// steps are 330 across and 350 down.
constexpr float kTileWidth = 300.0f;
constexpr float kTileHeight = 330.0f;
constexpr int kColumns = 3;
constexpr float kGridTop = 170.0f;

// The tabs of the shop, one per kind of item, left to right.
struct Tab {
  ShopItemType type;
  const char* caption;
  const char* name;  // the tab button's object
};
// The position in this array ties a tab to its list and its tick, and the first row is the tab
// shown at the start. The tab positions in BuildShopScreen count on five rows.
constexpr std::array<Tab, 5> kTabs = {{
    {ShopItemType::Spaceship, "SHIPS", buttons::kShopTabShips},
    {ShopItemType::Weapon, "WEAPONS", buttons::kShopTabWeapons},
    {ShopItemType::Background, "BACKDROPS", buttons::kShopTabBackgrounds},
    {ShopItemType::Upgrade, "UPGRADES", buttons::kShopTabUpgrades},
    {ShopItemType::Token, "TOKENS", buttons::kShopTabTokens},
}};

// A label that follows a stored integer (the coupons on the shop screen;
// the ticket manager keeps its own labels on the boss-fight screen).
class StoredNumberLabel : public kv::Component {
 public:
  std::string key;
  kv::Ref<kv::Text> text;

 protected:
  void update() override {
    // The number is read on each update, so the label follows a change made anywhere without being
    // told of it.
    const int value = Prefs::GetInt(key);
    // The flag forces the first write. Without it a stored 0 would equal the initial value_ and
    // the label would keep the text it was built with.
    if (shown_ && value == value_) return;
    shown_ = true;
    value_ = value;
    if (kv::Text* t = text.get()) t->set_text(std::to_string(value));
  }

 private:
  bool shown_ = false;
  int value_ = 0;
};

// A tile's price turns red while the coupons do not reach it.
class PriceTint : public kv::Component {
 public:
  int price = 0;
  kv::Ref<kv::Text> text;

 protected:
  void update() override {
    // A missing coupons key counts as not affordable, even for a price of 0. A balance equal to
    // the price is enough.
    const bool affordable = Prefs::HasKey("coupons") && Prefs::GetInt("coupons") >= price;
    if (kv::Text* t = text.get()) t->color = affordable ? ui::kGold : ui::kRed;
  }
};

// The picture of an item: its sprite, or a plain tile of its kind's colour
// where the atlas has none.
kv::Color KindColor(ShopItemType type) {
  switch (type) {
    case ShopItemType::Spaceship: return ui::kRed;
    case ShopItemType::Weapon: return ui::kBlue;
    case ShopItemType::Background: return ui::kPanelEdge;
    case ShopItemType::Upgrade: return ui::kGreen;
    case ShopItemType::Token: return ui::kGold;
  }
  // Reached only by a value outside the listed kinds. With no default in the switch, a compiler
  // can warn when a new kind has no colour.
  return ui::kWhite;
}

// This name links a tile to its preview: RegisterPreview registers under it and BuildTile stores
// it in the ShopItem, so both must go through this function.
std::string PreviewTemplate(const ShopItemContent& item) { return "Shop Preview " + item.key; }

// The preview the buy window copies under its item parent.
void RegisterPreview(const ui::Kit& ui, const ShopItemContent& item) {
  kv::World& world = ui.world();
  // Templates belong to the world, so a name already registered is kept as it is. Items that share
  // a key would therefore share the first one's preview.
  if (world.has_template(PreviewTemplate(item))) return;
  const ui::Kit kit = ui;
  // The kit and the item are captured by value. The template is used long after BuildShopScreen
  // has returned, when the loaded shop content no longer exists.
  world.register_template(PreviewTemplate(item), [kit, item](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* root = w.create_object("Preview", parent);
    const glm::vec2 size = item.type == ShopItemType::Background ? glm::vec2(520.0f, 300.0f) : glm::vec2(260.0f, 260.0f);
    kit.Icon("Picture", root, {0.0f, 0.0f}, size, KindColor(item.type), item.sprite.c_str());
    return root;
  });
}

// A price: the coupon and its number.
kv::GameObject* PriceRow(const ui::Kit& ui, kv::GameObject* parent, glm::vec2 at, int price, float size,
                         kv::Text** label = nullptr) {
  // The number goes back through label for callers that recolour or rewrite it later; the row
  // itself is returned so that it can be shown or hidden whole.
  kv::GameObject* row = ui.Node(parent, "Price", at);
  ui.Icon("Coupon", row, {-size * 0.6f, 0.0f}, {size, size}, ui::kGold, "coupon");
  kv::Text* text = ui.Caption(row, std::to_string(price), size * 0.9f, ui::kGold, {size * 0.5f, 0.0f});
  if (label != nullptr) *label = text;
  return row;
}

// One tile of a tab: picture, name, price while it is for sale, OWNED after.
ShopItem* BuildTile(const ui::Kit& ui, kv::GameObject* list, const ShopItemContent& content, int index,
                    ShopBuyWindow* window) {
  // Index 4 is column 1 and row 1, which gives x = (1 - 1) * 330 = 0 and y = 170 - 350 = -180.
  // Index 5 is one column to the right, at x = 330.
  const float x = (static_cast<float>(index % kColumns) - 1.0f) * (kTileWidth + 30.0f);
  const float y = kGridTop - static_cast<float>(index / kColumns) * (kTileHeight + 20.0f);
  // Made without an action, because the ShopItem that answers the press is added to this very
  // button further down. Its listener is attached at the end, once the item's fields are filled.
  kv::Button* tile = ui.PanelButton(std::string(buttons::kShopItemPrefix) + content.name, list, {x, y},
                                    {kTileWidth, kTileHeight}, "", ui::kPanelEdge, nullptr);
  kv::GameObject* object = &tile->game_object();
  const ui::Kit top = ui.On(ui.layer() + 1);
  const ui::Kit text = ui.On(ui.layer() + 2);
  const glm::vec2 picture =
      content.type == ShopItemType::Background ? glm::vec2(250.0f, 150.0f) : glm::vec2(150.0f, 150.0f);
  top.Icon("Picture", object, {0.0f, 50.0f}, picture, KindColor(content.type), content.sprite.c_str());
  if (!content.doubleSprite.empty())
    top.Icon("Second Picture", object, {95.0f, 10.0f}, {80.0f, 80.0f}, ui::kBlue, content.doubleSprite.c_str());
  text.Caption(object, content.name, 38.0f, ui::kWhite, {0.0f, -65.0f});
  auto* item = object->add_component<ShopItem>();
  item->itemName = content.name;
  item->shopItemType = content.type;
  item->itemPref = content.key;
  item->couponPrice = content.price;
  item->shopBuyWindow = window;
  // The item holds the template's name, not an object; BuildShopScreen registers that template
  // just before it builds the tile.
  item->item = PreviewTemplate(content);
  item->button = tile;
  kv::Text* price = nullptr;
  // The price row serves as the lock object and the OWNED label as the unlock object. They take
  // the same spot, 125 below the tile's centre, so only one of them should show at a time.
  item->lockObject = PriceRow(text, object, {0.0f, -125.0f}, content.price, 48.0f, &price);
  auto* tint = object->add_component<PriceTint>();
  tint->price = content.price;
  tint->text = price;
  kv::GameObject* owned = ui.Node(object, "Owned");
  text.Caption(owned, "OWNED", 40.0f, ui::kGreen, {0.0f, -125.0f});
  owned->set_active(false);
  item->unlockObject = owned;
  tile->on_click.add_listener(ui::Calls(item, &ShopItem::Open));
  return item;
}

// A window's main button takes the confirm keys (Enter, a pad's A) while it is shown.
void ConfirmKeys(kv::Button* button) {
  // A KeyInvokeButton holds one key, so the button gets one component per confirm key.
  for (const kv::Key key : keys::kConfirm) button->game_object().add_component<KeyInvokeButton>()->keyCode = key;
}

// Closes a window with the back key while it is open.
BackButton* WindowBackKey(kv::GameObject* keys, kv::GameObject* content, kv::Button* close) {
  // The back keys of the shop's windows are gathered on one object outside the windows. Each is
  // tied to its window by the content it watches and the button it stands for.
  auto* back = keys->add_component<BackButton>();
  back->menu = content;
  back->button = close;
  return back;
}

// Builds the one window that sells any item. Its texts and pictures are placeholders here; the
// window keeps references to them to fill in for the item it is opened on.
ShopBuyWindow* BuildBuyWindow(const ui::Kit& ui, kv::GameObject* canvas, kv::GameObject* keys) {
  const ui::Kit panel = ui.On(kMenuPanelLayer);
  const ui::Kit top = ui.On(kMenuPanelLayer + 1);
  const ui::Kit text = ui.On(kMenuPanelLayer + 3);
  const ui::WindowParts<ShopBuyWindow> parts = panel.MakeWindow<ShopBuyWindow>(canvas, "Shop Buy Window");
  ShopBuyWindow* window = parts.window;
  kv::Image* dimmer = panel.Dimmer(parts.content);
  // The dimmer is turned into a button, so a tap that reaches it closes the window just as the
  // close button does.
  auto* outside = dimmer->game_object().add_component<kv::Button>();
  outside->on_click.add_listener(ui::Calls(window, &Window::Disappear));
  window->outsideAreaButton = outside;
  panel.Panel(parts.content, {860.0f, 940.0f}, ui::kPanel, "");
  window->title_Text = panel.Caption(parts.content, "Spaceship", 70.0f, ui::kGold, {0.0f, 390.0f});

  // The backdrop, the item parent and the two double-item nodes share the centre (0, 140), so
  // whatever is shown lands in the same frame.
  kv::GameObject* backdrop = ui.Node(parts.content, "Spaceship Background", {0.0f, 140.0f});
  top.Box("Backdrop", backdrop, {0.0f, 0.0f}, {560.0f, 360.0f}, ui::kNavy);
  window->spaceshipBackground = backdrop;
  kv::GameObject* itemParent = ui.Node(parts.content, "Item Parent", {0.0f, 140.0f});
  window->itemParent = itemParent;
  // The double item shows its ship and its weapon side by side.
  kv::GameObject* doubleBase = ui.Node(parts.content, "Double Item Base", {0.0f, 140.0f});
  text.Icon("Ship", doubleBase, {-110.0f, 0.0f}, {220.0f, 220.0f}, ui::kRed, "ship_13");
  window->doubleItemBase = doubleBase;
  kv::GameObject* doubleItem = ui.Node(parts.content, "Double Item", {0.0f, 140.0f});
  text.Icon("Weapon", doubleItem, {140.0f, 0.0f}, {150.0f, 150.0f}, ui::kBlue, "shop_bouncer");
  text.Caption(doubleItem, "+", 90.0f, ui::kWhite, {20.0f, 0.0f});
  window->doubleItem = doubleItem;
  // Both double-item parts start hidden, so that an ordinary item shows only its own preview.
  doubleBase->set_active(false);
  doubleItem->set_active(false);

  window->itemName_Text = text.Caption(parts.content, "", 64.0f, ui::kWhite, {0.0f, -90.0f});
  // The row is built with a price of 0 only to obtain its label, which the window then keeps as
  // its price text.
  kv::Text* price = nullptr;
  PriceRow(text, parts.content, {0.0f, -190.0f}, 0, 70.0f, &price);
  window->couponPrice_Text = price;

  kv::Button* buy = top.Button(parts.content, buttons::kShopBuy, {0.0f, -340.0f}, {440.0f, 130.0f}, "BUY",
                               ui::kGreen, ui::Calls(window, &ShopBuyWindow::Buy));
  // The window keeps the button's object, not the button, which lets it hide the button as a
  // whole. The SOLD label is built on the same spot, at y -340, and starts hidden.
  window->buyButton = &buy->game_object();
  ConfirmKeys(buy);
  window->buttons.emplace_back(buy);
  kv::GameObject* sold = ui.Node(parts.content, "Sold", {0.0f, -340.0f});
  text.Caption(sold, "SOLD!", 100.0f, ui::kGreen);
  sold->add_component<SuddenAppearAnimation>();
  sold->set_active(false);
  window->soldObject = sold;
  // In the corner: the warning banner of a refused purchase shows below the window's middle.
  kv::Button* close = top.Button(parts.content, buttons::kShopClose, {350.0f, 450.0f}, {110.0f, 110.0f}, "X",
                                 ui::kRed, ui::Calls(window, &Window::Disappear));
  window->closeButton = close;
  // The back key is stored in the window as well as on the keys object, so the window can reach it
  // directly.
  window->phoneBackButton = WindowBackKey(keys, parts.content, close);
  return window;
}

// The content is returned with the ticket because BuildShopScreen needs it for the back key and
// the menus' overlays.
struct DailyParts {
  DailyTicket* ticket = nullptr;
  kv::GameObject* windowContent = nullptr;
};

// The daily ticket's button on the shop screen and its window.
DailyParts BuildDailyTicket(const ui::Kit& ui, kv::GameObject* screen, kv::GameObject* canvas, kv::GameObject* keys,
                            const Shell& shell, kv::GameObject* storeBadge) {
  const ui::Kit top = ui.On(ui.layer() + 2);
  kv::GameObject* object = ui.Node(screen, "Daily Ticket");
  auto* daily = object->add_component<DailyTicket>();
  // The badge belongs to the button on the bottom bar and is shared with the ShopButton there, so
  // both components act on one object.
  daily->storeNotification = storeBadge;

  kv::Button* open = ui.On(ui.layer() + 1)
                         .Button(screen, buttons::kDailyTicket, {-200.0f, 610.0f}, {460.0f, 120.0f}, "DAILY TICKET",
                                 ui::kGold, ui::Calls(daily, &DailyTicket::Open));
  kv::Image* icon = top.Icon("Ticket", screen, {-475.0f, 610.0f}, {80.0f, 80.0f}, ui::kTicket, "ticket");
  auto* shine = icon->game_object().add_component<PulseAnimation>();
  shine->animationSpeed = 2.0f;
  // The pulse is added switched off and handed over as the shine, to be enabled by the ticket's
  // own code.
  shine->set_enabled(false);
  daily->shineAnimator = shine;
  kv::GameObject* collected = ui.Node(&open->game_object(), "Collected");
  ui.On(ui.layer() + 3).Box("Shade", collected, {0.0f, 0.0f}, {460.0f, 120.0f}, ui::kNavy.with_alpha(0.6f));
  ui.On(ui.layer() + 4).Caption(collected, "COLLECTED", 30.0f, ui::kDim, {130.0f, -40.0f});
  daily->unavailable = collected;
  kv::GameObject* badge = ui.Node(&open->game_object(), "Badge", {215.0f, 50.0f});
  ui.On(ui.layer() + 4).Box("Dot", badge, {0.0f, 0.0f}, {36.0f, 36.0f}, ui::kRed);
  // The badge starts hidden, as the one on the bar does.
  badge->set_active(false);
  daily->buttonNotification = badge;

  const ui::Kit panel = ui.On(kMenuPanelLayer);
  const ui::Kit ptop = ui.On(kMenuPanelLayer + 1);
  const ui::WindowParts<Window> window = panel.MakeWindow(canvas, "Daily Ticket Window");
  panel.Dimmer(window.content);
  panel.Panel(window.content, {820.0f, 820.0f}, ui::kPanel, "");
  panel.Caption(window.content, "DAILY TICKET", 72.0f, ui::kGold, {0.0f, 320.0f});
  ptop.Icon("Ticket", window.content, {0.0f, 170.0f}, {150.0f, 150.0f}, ui::kTicket, "ticket");
  // The sentence takes its numbers from the constants of DailyTicket, while the captions on the
  // two buttons below are plain text. A change of the constants therefore has to be carried over
  // to those captions by hand.
  ptop.Label("Offer", window.content, {0.0f, 40.0f},
             "Collect " + std::to_string(DailyTicket::kFreeTickets) + " tickets today, or " +
                 std::to_string(DailyTicket::kVideoTickets) + " with a video.",
             38.0f, ui::kWhite, kv::HAlign::Center, {700.0f, 110.0f})
      ->wrap = true;
  kv::Button* free = ptop.Button(window.content, buttons::kDailyTicketFree, {-180.0f, -120.0f}, {320.0f, 130.0f},
                                 "GET 10", ui::kBlue, ui::Calls(daily, &DailyTicket::GetFree));
  kv::Button* video = ptop.Button(window.content, buttons::kDailyTicketVideo, {180.0f, -120.0f}, {320.0f, 130.0f},
                                  "VIDEO: 20", ui::kGold, ui::Calls(daily, &DailyTicket::PressedWatchAD));
  kv::GameObject* notReady = ui.Node(&video->game_object(), "Not Ready");
  ui.On(kMenuPanelLayer + 3).Box("Shade", notReady, {0.0f, 0.0f}, {320.0f, 130.0f}, ui::kNavy.with_alpha(0.7f));
  ui.On(kMenuPanelLayer + 3).Label("Caption", notReady, {0.0f, -90.0f}, "no video yet", 28.0f, ui::kDim);
  // An empty node: it draws nothing and only gives the available state an object to switch, as the
  // counterpart of the shade and its caption.
  kv::GameObject* ready = ui.Node(&video->game_object(), "Ready");
  daily->ADAvailable = ready;
  daily->ADUnavailable = notReady;
  kv::Button* close = ptop.Button(window.content, buttons::kDailyTicketClose, {0.0f, -300.0f}, {360.0f, 100.0f},
                                  "CLOSE", ui::kRed, ui::Calls(window.window, &Window::Disappear));
  for (kv::Button* b : {free, video, close}) window.window->buttons.emplace_back(b);
  // The confirm keys go to the free ticket, so a key press never starts a video.
  ConfirmKeys(free);
  WindowBackKey(keys, window.content, close);
  daily->dailyTicketWindow = window.window;

  // On the screen, not in the window, which closes as the tickets fly.
  auto* tickets = ui.Node(screen, "Ticket Particles", {-200.0f, 610.0f})->add_component<kv::ParticleEmitter>();
  tickets->sprite = "ticket";
  tickets->size_start = 56.0f;
  tickets->size_end = 28.0f;
  // The range is centred on 90, 40 to either side, and the negative gravity along y pulls the
  // tickets back down.
  tickets->angle_min = 50.0f;
  tickets->angle_max = 130.0f;
  tickets->speed_min = 400.0f;
  tickets->speed_max = 700.0f;
  tickets->gravity = {0.0f, -1200.0f};
  tickets->unscaled_time = true;
  tickets->sorting_layer = kMenuLayer + 5;
  daily->tickets = tickets;

  // The same two nodes are given to the ticket and to the advertisement manager, so both switch
  // one pair. Without that manager on the app object only the ticket holds them.
  if (auto* adverts = shell.app->get_component<AdvertisementManager>()) {
    adverts->videoReady_Daily = ready;
    adverts->videoNotReady_Daily = notReady;
  }
  return {daily, window.content};
}

// The two labels counting down to the backend's resets. The timers live on
// `keeper`, shown all the while the menu is, so that they count and set the
// daily reminder from the menu's start, not from the shop's first opening.
void BuildResetTimers(const ui::Kit& ui, kv::GameObject* screen, kv::GameObject* keeper) {
  const ui::Kit text = ui.On(ui.layer() + 1);
  struct Timer {
    bool week;
    const char* caption;
    const char* name;
    float y;
  };
  // The row goes under the screen and the timer under the keeper, with the same name in two
  // places. Only the reference in timeTexts joins them, so hiding the screen does not stop the
  // timer.
  for (const Timer t : {Timer{false, "DAILY RESET", "Daily Reset Timer", 650.0f},
                        Timer{true, "WEEKLY RESET", "Weekly Reset Timer", 570.0f}}) {
    kv::GameObject* row = ui.Node(screen, t.name, {270.0f, t.y});
    text.Label("Caption", row, {0.0f, 24.0f}, t.caption, 26.0f, ui::kDim);
    kv::Text* label = text.Caption(row, "--", 44.0f, ui::kBlueLight, {0.0f, -14.0f});
    auto* timer = ui.Node(keeper, t.name)->add_component<ResetTimer_DB>();
    timer->isWeek = t.week;
    timer->timeTexts.emplace_back(label);
  }
}

// Like DailyParts, this carries the content out so that the window can be registered as an
// overlay.
struct RedeemParts {
  RedeemCode* redeem = nullptr;
  kv::GameObject* windowContent = nullptr;
};

// The redeem-code window: a field typed on the keyboard, its button and the
// checklist of the rewards the codes and the menus give.
RedeemParts BuildRedeemWindow(const ui::Kit& ui, kv::GameObject* screen, kv::GameObject* canvas, kv::GameObject* keys,
                              const RedeemCodesContent& codes, MainScene& scene) {
  const ui::Kit panel = ui.On(kMenuPanelLayer);
  const ui::Kit top = ui.On(kMenuPanelLayer + 1);
  const ui::WindowParts<Window> window = panel.MakeWindow(canvas, "Redeem Code Window", {0.0f, 200.0f});
  panel.Dimmer(window.content);
  panel.Panel(window.content, {860.0f, 1000.0f}, ui::kPanel, "");
  panel.Caption(window.content, "REDEEM CODE", 72.0f, ui::kGold, {0.0f, 410.0f});
  auto* redeem = window.content->add_component<RedeemCode>();
  redeem->codes = codes.codes;
  // The schedule is taken from the scene at this moment, so it must have been set before the shop
  // is built.
  redeem->dailyBossSchedule = scene.dailySchedule;

  // The box is both the picture of the field and the object the input field sits on, and it
  // carries the name by which the field can be found.
  kv::Image* box = top.Box(buttons::kRedeemField, window.content, {0.0f, 270.0f}, {680.0f, 120.0f}, ui::kNavy, true);
  auto* field = box->game_object().add_component<kv::InputField>();
  field->text_component = top.Label("Text", &box->game_object(), {0.0f, 0.0f}, "", 52.0f);
  field->placeholder_component =
      top.Label("Placeholder", &box->game_object(), {0.0f, 0.0f}, "type a code", 52.0f, ui::kDim);
  // The field takes letters and digits, up to 24 characters. A code with other signs or more
  // characters could not be typed, so new codes must stay within both limits.
  field->content_type = kv::ContentType::Alphanumeric;
  field->character_limit = 24;
  redeem->redeemCodeField = field;

  kv::GameObject* done = ui.Node(window.content, "Code Redeemed", {0.0f, 165.0f});
  top.Caption(done, "CODE REDEEMED!", 46.0f, ui::kGreen);
  done->set_active(false);
  redeem->codeRedeemed = done;

  // The checklist of what the codes and the menu's goals give.
  auto* checklist = window.content->add_component<RefreshRewards>();
  // One row of the checklist: its text, the stored key it looks at and the amount that belongs to
  // it.
  struct Line {
    const char* text;
    const char* key;
    int amount;
  };
  const ui::Kit text = ui.On(kMenuPanelLayer + 2);
  // The rows go down in steps of 70: -40, -110, -180 and -250. A fifth would stand at -320, still
  // above the close button at -410.
  float y = -40.0f;
  for (const Line l : {Line{"Four code ships", "four_SpecialShip", 1}, Line{"VIP: five videos", "VIP", 5},
                       Line{"A daily boss beaten", "dailyBoss_Wins", 1}, Line{"A daily ticket", "received_dailyticket", 1}}) {
    kv::GameObject* line = ui.Node(window.content, l.text, {0.0f, y});
    text.Label("Text", line, {-10.0f, 0.0f}, l.text, 36.0f, ui::kWhite, kv::HAlign::Left, {560.0f, 50.0f});
    // The open and the closed box lie on the same spot and both start active. RefreshRewards gets
    // the pair, and the button that opens the window calls Refresh before the window appears.
    kv::GameObject* open = ui.Node(line, "Not Completed", {-330.0f, 0.0f});
    top.Box("Box", open, {0.0f, 0.0f}, {44.0f, 44.0f}, ui::kPanelEdge);
    kv::GameObject* closed = ui.Node(line, "Completed", {-330.0f, 0.0f});
    top.Box("Box", closed, {0.0f, 0.0f}, {44.0f, 44.0f}, ui::kGreen);
    checklist->rewards.push_back({l.key, l.amount, open, closed});
    y -= 70.0f;
  }

  // Enter in the field and the button both submit, once per text: a tap on
  // the button also ends the edit. Leaving the field (back key, close, a tap
  // elsewhere) does not.
  auto submitted = std::make_shared<bool>(false);
  // The flag is shared by the submit, change and open handlers, which outlive this function, so it
  // lives behind a shared pointer. The components are held by reference and checked at each use.
  kv::Ref<RedeemCode> redeemRef = redeem;
  kv::Ref<RefreshRewards> checklistRef = checklist;
  auto submit = [submitted, redeemRef, checklistRef] {
    if (*submitted) return;
    *submitted = true;
    // The code is entered before the checklist is refreshed, so that the refresh already sees what
    // the code has stored.
    if (RedeemCode* r = redeemRef.get()) r->RedeemCode_Enter();
    if (RefreshRewards* c = checklistRef.get()) c->Refresh();
  };
  kv::Ref<kv::GameObject> doneRef = done;
  // A changed text is a new attempt: it clears the flag so that submit works again, and hides the
  // message about the previous code.
  field->on_value_changed += [submitted, doneRef](const std::string&) {
    *submitted = false;
    if (kv::GameObject* d = doneRef.get()) d->set_active(false);
  };
  // The text passed in is not used here; RedeemCode has the field itself and is called without
  // arguments.
  field->on_submit += [submit](const std::string&) { submit(); };
  kv::Button* enter = top.Button(window.content, buttons::kRedeemEnter, {0.0f, 50.0f}, {440.0f, 110.0f}, "REDEEM",
                                 ui::kGreen, submit);
  kv::Button* close = top.Button(window.content, buttons::kRedeemClose, {0.0f, -410.0f}, {360.0f, 100.0f}, "CLOSE",
                                 ui::kRed, ui::Calls(window.window, &Window::Disappear));
  window.window->buttons.emplace_back(enter);
  window.window->buttons.emplace_back(close);
  WindowBackKey(keys, window.content, close);

  kv::Ref<Window> windowRef = window.window;
  kv::Ref<kv::InputField> fieldRef = field;
  ui.On(ui.layer() + 1)
      .Button(screen, buttons::kRedeemOpen, {-200.0f, 485.0f}, {460.0f, 100.0f}, "REDEEM CODE", ui::kBlue,
              [windowRef, fieldRef, doneRef, checklistRef, submitted] {
                // Emptying the field without notice means the change handler does not run. That is
                // why the message is hidden and the flag cleared by hand in this handler.
                if (kv::InputField* f = fieldRef.get()) f->set_text_without_notify("");
                if (kv::GameObject* d = doneRef.get()) d->set_active(false);
                if (RefreshRewards* c = checklistRef.get()) c->Refresh();
                *submitted = false;
                if (Window* w = windowRef.get()) w->Appear();
                // The field lies inside the window, so the window appears first and the field is
                // activated after it, ready for typing.
                if (kv::InputField* f = fieldRef.get()) f->activate();
              });
  return {redeem, window.content};
}

}  // namespace

// Both content files are loaded into locals that end with this function. Whatever is needed later
// has to be copied, as RegisterPreview does with its item.
void BuildShopScreen(const ui::Kit& ui, MainScene& scene, const Shell& shell, const std::filesystem::path& dataDir) {
  const ShopContent shop = ShopContent::Load(dataDir / "shop.json");
  const RedeemCodesContent codes = RedeemCodesContent::Load(dataDir / "redeem_codes.json");
  kv::GameObject* screen = scene.screens[static_cast<std::size_t>(MenuState::ShopState)];
  kv::GameObject* canvas = scene.match.canvas;
  const ui::Kit screens = ui.On(kMenuLayer);
  const ui::Kit text = ui.On(kMenuLayer + 1);
  // The keys object hangs on the canvas and not on the screen, so hiding the screen does not hide
  // it.
  kv::GameObject* keys = ui.Node(canvas, "Shop Back Keys");

  screens.Caption(screen, "SHOP", 110.0f, ui::kGold, {0.0f, 820.0f});
  kv::GameObject* balance = ui.Node(screen, "Coupons", {0.0f, 720.0f});
  text.Icon("Coupon", balance, {-60.0f, 0.0f}, {70.0f, 70.0f}, ui::kGold, "coupon");
  // The caption's "0" is only a start value; the label writes the stored number on its first
  // update.
  auto* coupons = balance->add_component<StoredNumberLabel>();
  coupons->key = "coupons";
  coupons->text = text.Caption(balance, "0", 64.0f, ui::kGold, {40.0f, 0.0f});

  // The badge on the bar's shop button: the daily ticket waits.
  kv::Button* bar = scene.barButtons[static_cast<std::size_t>(MenuState::ShopState)];
  // The badge is made before the daily ticket, which takes it as an argument. It hangs on the
  // bar's button, so it can be seen from the other screens too.
  kv::GameObject* storeBadge = ui.Node(&bar->game_object(), "Store Notification", {60.0f, 45.0f});
  ui.On(kBottomBarLayer + 3).Box("Dot", storeBadge, {0.0f, 0.0f}, {30.0f, 30.0f}, ui::kRed);
  storeBadge->set_active(false);
  bar->game_object().add_component<ShopButton>()->storeNotification = storeBadge;

  // The buy window comes before the tiles, because each tile stores a pointer to it and each list
  // is entered in its shopItemLists.
  ShopBuyWindow* window = BuildBuyWindow(ui, canvas, keys);
  const DailyParts daily = BuildDailyTicket(screens, screen, canvas, keys, shell, storeBadge);
  BuildResetTimers(screens, screen, ui.Node(canvas, "Reset Timers"));
  const RedeemParts redeem = BuildRedeemWindow(screens, screen, canvas, keys, codes, scene);

  // The tabs and their lists; only the chosen one shows.
  const ui::Kit tiles = ui.On(kMenuLayer + 1);
  std::vector<kv::GameObject*> lists;
  std::vector<kv::GameObject*> ticks;
  const float tabWidth = kv::kCanvasWidth / static_cast<float>(kTabs.size());
  for (std::size_t t = 0; t < kTabs.size(); ++t) {
    // Named after its tab, which is how a bot finds the tab of an item.
    kv::GameObject* list = ui.Node(screen, std::string(kTabs[t].name) + " List");
    auto* itemList = list->add_component<ShopItemList>();
    window->shopItemLists.emplace_back(itemList);
    int index = 0;
    for (const ShopItemContent* item : shop.OfType(kTabs[t].type)) {
      // Previews are drawn on kMenuPanelLayer + 2, between the window's backdrop on + 1 and its
      // texts on + 3.
      RegisterPreview(ui.On(kMenuPanelLayer + 2), *item);
      // The index restarts at 0 in each list, so every tab fills its grid from the top left.
      BuildTile(tiles, list, *item, index++, window);
    }
    list->set_active(t == 0);
    lists.push_back(list);
  }
  std::vector<kv::Button*> tabs;
  for (std::size_t t = 0; t < kTabs.size(); ++t) {
    // The 2 is the middle index of five tabs: tab 0 stands two widths to the left, tab 2 in the
    // centre and tab 4 two widths to the right. Another number of tabs needs another middle.
    const float x = (static_cast<float>(t) - 2.0f) * tabWidth;
    kv::Button* tab = ui.On(kMenuLayer + 1)
                          .PanelButton(kTabs[t].name, screen, {x, 375.0f}, {tabWidth - 12.0f, 90.0f},
                                       kTabs[t].caption, ui::kPanelEdge, nullptr, 28.0f);
    kv::GameObject* tick = ui.On(kMenuLayer + 1).Tick(&tab->game_object());
    tick->set_active(t == 0);
    ticks.push_back(tick);
    tabs.push_back(tab);
  }
  // The listeners need every list and tick, so they are attached in a loop of their own after all
  // have been made. They keep references, not the bare pointers of this function.
  const std::vector<kv::Ref<kv::GameObject>> listRefs(lists.begin(), lists.end());
  const std::vector<kv::Ref<kv::GameObject>> tickRefs(ticks.begin(), ticks.end());
  for (std::size_t t = 0; t < tabs.size(); ++t)
    tabs[t]->on_click.add_listener([t, listRefs, tickRefs] {
      // Each press sets all the lists and ticks, not just the old and the new one, so exactly one
      // tab is left showing whatever came before. Both vectors have one entry per tab in the same
      // order, so one index serves both.
      for (std::size_t i = 0; i < listRefs.size(); ++i) {
        if (kv::GameObject* l = listRefs[i].get()) l->set_active(i == t);
        if (kv::GameObject* k = tickRefs[i].get()) k->set_active(i == t);
      }
    });

  // The back key closes an open window before it leaves the screen, and
  // the carousel takes no keys while one is open.
  std::vector<BackButton*> backs;
  // Only the back key whose menu is the shop screen gets the windows. The windows' own back keys
  // watch their contents instead, so the test leaves them out. The screen's key must already exist
  // under the menus by now, or nothing is found to connect.
  scene.menus->game_object().get_components_in_children(backs, true);
  for (BackButton* back : backs)
    if (back->menu.get() == screen)
      for (kv::GameObject* over : {window->content.get(), daily.windowContent, redeem.windowContent})
        back->windows.emplace_back(over);
  // The same three contents go to the menus. A further shop window has to be added to both loops,
  // or the back key and the carousel would not know of it.
  for (kv::GameObject* over : {window->content.get(), daily.windowContent, redeem.windowContent})
    scene.menus->overlays.emplace_back(over);
  // Published last for the builders and code that work with the finished scene; nothing above
  // reads these three fields.
  scene.shopBuyWindow = window;
  scene.dailyTicket = daily.ticket;
  scene.redeemCode = redeem.redeem;
}

}  // namespace korvane::main_scene
