/*
 * Stands in for an advertising network by stepping each advert through its states on the world's
 * unscaled clock. Loading and showing only stamp deadlines and raise flags; poll() then acts on
 * them, reporting load results, building the panel, counting down and closing. The caller owns the
 * adverts it creates and the service keeps weak pointers, so letting go of one is enough to drop
 * it. The service's time moves only in poll(), so whatever is asked between two polls is timed
 * from the earlier one.
 */
#include "services/LocalAdvertService.h"

#include <cmath>
#include <string>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/text.h"

namespace kv {

namespace {
// Above every layer of the game, so the panel covers the match and takes
// every touch.
constexpr int kPanelLayer = 10000;
}  // namespace

class LocalAdvertService::LocalAdvert : public Advert {
 public:
  // Idle goes to Loading on load(), then to Loaded or back to Idle in poll(). Loaded goes to
  // Showing on show(), and finish_show() returns it to Idle.
  enum class State { Idle, Loading, Loaded, Showing };

  LocalAdvert(LocalAdvertService& service, AdvertFormat format, const std::string& unit_id)
      : Advert(unit_id, format), service_(&service) {}

  void load(const AdvertRequest& request) override {
    // A load now would overwrite Showing while the panel is still up. From the other states it is
    // accepted, and asking again while Loading restarts the delay.
    if (state == State::Showing) return;
    service_->start_load(*this, request);
  }
  bool is_loaded() const override { return state == State::Loaded; }
  bool is_showing() const override { return state == State::Showing; }
  void show() override {
    if (state != State::Loaded) return;
    service_->start_show(*this);
  }

  State state = State::Idle;
  double ready_at = 0;
  bool will_fail = false;

 private:
  // Not owned: the service must still exist whenever load() or show() is called.
  LocalAdvertService* service_;
};

// References into the scene, which can go away without the service being told, so poll() tests
// them before use.
struct LocalAdvertService::Panel {
  Ref<GameObject> root;
  Ref<Text> countdown;
};

LocalAdvertService::LocalAdvertService() : LocalAdvertService(Options{}) {}
LocalAdvertService::LocalAdvertService(Options options) : options_(options) {}

// Defined here because destroying the unique_ptr needs the complete Panel type, which the header
// only declares.
LocalAdvertService::~LocalAdvertService() = default;

// The callback never runs inside this call but in the next poll(). A second call before that poll
// replaces the callback of the first.
void LocalAdvertService::initialize(const std::string& app_id, std::function<void()> done) {
  if (!announced_) log_info("Adverts: local service for app {}", app_id);
  announced_ = true;
  initialize_pending_ = true;
  initialize_done_ = std::move(done);
}

std::shared_ptr<Advert> LocalAdvertService::create(AdvertFormat format, const std::string& unit_id) {
  auto advert = std::make_shared<LocalAdvert>(*this, format, unit_id);
  adverts_.push_back(advert);
  return advert;
}

void LocalAdvertService::set_fail_unit(const std::string& unit_id, bool fail) {
  if (fail) {
    failing_units_.insert(unit_id);
  } else {
    failing_units_.erase(unit_id);
  }
}

void LocalAdvertService::start_load(LocalAdvert& advert, const AdvertRequest& request) {
  // Recorded before the outcome is known, so failing loads are listed too.
  loads_.push_back({advert.unit_id(), request});
  advert.state = LocalAdvert::State::Loading;
  // With a clock of 12.0 and the default delay of 1.0, the result is reported by the first poll at
  // 13.0 or later.
  advert.ready_at = now_ + options_.load_seconds;
  // Settled when the load is asked for: changing the fail switches afterwards does not affect a
  // load already under way.
  advert.will_fail = fail_all_ || failing_units_.contains(advert.unit_id());
}

void LocalAdvertService::start_show(LocalAdvert& advert) {
  // The refused advert stays Loaded, so it can be shown later.
  if (showing() != nullptr) return;  // one advert on screen at a time
  // showing_ needs a weak pointer but the caller passes a plain reference, so the owning entry is
  // found by address.
  for (const auto& weak : adverts_) {
    if (auto live = weak.lock(); live.get() == &advert) {
      showing_ = live;
      break;
    }
  }
  advert.state = LocalAdvert::State::Showing;
  show_until_ = now_ + options_.show_seconds;
  close_requested_ = false;
  panel_pending_ = true;
}

// The pointer does not keep the advert alive, so use it at once and do not store it.
Advert* LocalAdvertService::showing() const { return showing_.lock().get(); }

// Only raises a flag. The close control calls this from its own click, and leaving the work to
// poll() means the panel is not destroyed in the middle of that click.
void LocalAdvertService::close_showing() {
  if (showing() != nullptr) close_requested_ = true;
}

void LocalAdvertService::poll(World& world) {
  world_ = &world;
  now_ = world.time().unscaled_time;

  if (initialize_pending_) {
    // The flag is cleared and the callback moved out before it runs, so a callback that calls
    // initialize() again queues a fresh request for the next poll.
    initialize_pending_ = false;
    initialized_ = true;
    if (auto done = std::move(initialize_done_)) done();
  }

  // Reports may create and load adverts, so walk a snapshot.
  std::vector<std::shared_ptr<LocalAdvert>> live;
  std::erase_if(adverts_, [](const std::weak_ptr<LocalAdvert>& weak) { return weak.expired(); });
  // The snapshot holds shared pointers, so an advert survives its own report even if the listener
  // drops the last outside reference.
  for (const auto& weak : adverts_)
    if (auto advert = weak.lock()) live.push_back(std::move(advert));
  for (const auto& advert : live) {
    if (advert->state != LocalAdvert::State::Loading || now_ < advert->ready_at) continue;
    if (advert->will_fail) {
      // The state changes before the report, so a listener may call load() again straight away
      // without having it overwritten here.
      advert->state = LocalAdvert::State::Idle;
      advert->on_failed_to_load.invoke("No fill");
    } else {
      advert->state = LocalAdvert::State::Loaded;
      advert->on_loaded.invoke();
    }
  }

  // Also true when nothing is being shown; then there is no panel either and poll() ends here.
  if (showing_.expired()) {
    // The game let go of the advert while it was on screen.
    if (panel_) remove_panel();
    return;
  }
  auto advert = showing_.lock();
  if (panel_pending_) {
    panel_pending_ = false;
    build_panel(world, *advert);
  } else if (!panel_ || !panel_->root) {
    // The scene went away under the panel: the advert counts as closed early.
    finish_show(false);
    return;
  }
  // Checked before the end time, so a close request seen in the same poll as the end still
  // forfeits the reward.
  if (close_requested_) {
    finish_show(false);
  } else if (now_ >= show_until_) {
    finish_show(true);
  } else if (panel_ && panel_->countdown) {
    // Rounded up: 4.2 seconds left reads 5 and 0.3 reads 1. Zero is never written, because the
    // branch above has ended the show by then.
    panel_->countdown->set_text(std::to_string(static_cast<int>(std::ceil(show_until_ - now_))));
  }
}

// Clears the showing state and removes the panel before any listener runs, so a listener can show
// another loaded advert at once; its panel is built in the next poll. The local shared pointer
// keeps this advert alive through both reports, and the reward is reported before the closing.
void LocalAdvertService::finish_show(bool completed) {
  std::shared_ptr<LocalAdvert> advert = showing_.lock();
  showing_.reset();
  close_requested_ = false;
  remove_panel();
  if (!advert) return;
  // A shown advert is used up; the game loads a new one.
  advert->state = LocalAdvert::State::Idle;
  if (completed && advert->format() == AdvertFormat::Rewarded) advert->on_reward_earned.invoke();
  advert->on_closed.invoke();
}

// Builds everything under one root object, the only one remove_panel() has to destroy. All parts
// share kPanelLayer.
void LocalAdvertService::build_panel(World& world, LocalAdvert& advert) {
  remove_panel();
  panel_ = std::make_unique<Panel>();
  World::BuildScope scope(world);
  GameObject* root = world.create_object(kPanelName);
  auto* backdrop = root->add_component<Image>();
  backdrop->size = {kCanvasWidth, kCanvasHeight};
  backdrop->color = Color::rgb8(11, 10, 36);
  backdrop->sorting_layer = kPanelLayer;

  GameObject* title = world.create_object("Advert Title", root);
  title->transform().set_local_position(glm::vec2(0.0f, 200.0f));
  auto* titleText = title->add_component<Text>();
  titleText->text = advert.format() == AdvertFormat::Rewarded ? "VIDEO ADVERT" : "ADVERT";
  titleText->font_size = 96.0f;
  titleText->sorting_layer = kPanelLayer;

  GameObject* unit = world.create_object("Advert Unit", root);
  unit->transform().set_local_position(glm::vec2(0.0f, 60.0f));
  auto* unitText = unit->add_component<Text>();
  unitText->text = advert.unit_id();
  unitText->font_size = 40.0f;
  unitText->color = Color::rgb8(160, 160, 200);
  unitText->sorting_layer = kPanelLayer;

  GameObject* hint = world.create_object("Advert Hint", root);
  hint->transform().set_local_position(glm::vec2(0.0f, -320.0f));
  auto* hintText = hint->add_component<Text>();
  hintText->text = advert.format() == AdvertFormat::Rewarded ? "Watch to the end for your reward" : "Closes by itself";
  hintText->font_size = 44.0f;
  hintText->color = Color::rgb8(160, 160, 200);
  hintText->sorting_layer = kPanelLayer;

  GameObject* countdown = world.create_object("Advert Countdown", root);
  countdown->transform().set_local_position(glm::vec2(0.0f, -120.0f));
  auto* countdownText = countdown->add_component<Text>();
  // Starting text only; later polls replace it with the time left until show_until_.
  countdownText->text = std::to_string(static_cast<int>(std::ceil(options_.show_seconds)));
  countdownText->font_size = 120.0f;
  countdownText->sorting_layer = kPanelLayer;

  GameObject* close = world.create_object("Advert Close", root);
  close->transform().set_local_position(glm::vec2(kCanvasWidth / 2 - 110.0f, kCanvasHeight / 2 - 110.0f));
  auto* closeImage = close->add_component<Image>();
  closeImage->size = {140.0f, 140.0f};
  closeImage->color = Color::rgb8(60, 60, 90);
  closeImage->sorting_layer = kPanelLayer;
  auto* closeText = close->add_component<Text>();
  closeText->text = "X";
  closeText->font_size = 80.0f;
  closeText->sorting_layer = kPanelLayer;
  // The X shares an object and a layer with its square, so the order places it in front.
  closeText->order_in_layer = 1;
  auto* button = close->add_component<Button>();
  button->on_click.add_listener([this] { close_showing(); });

  panel_->root = root;
  panel_->countdown = countdownText;
}

// May be called with no panel, as build_panel() and finish_show() do. If the scene already took
// the root away, only the references are dropped.
void LocalAdvertService::remove_panel() {
  if (!panel_) return;
  if (GameObject* root = panel_->root.get(); root != nullptr && world_ != nullptr) world_->destroy(root);
  panel_.reset();
}

}  // namespace kv
