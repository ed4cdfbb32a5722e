/*
 * Offline, opening sets the global time scale to 0 and raises the manager's paused flag, and
 * closing leaves it to the resume countdown to restore the speed and then lower the flag. Online,
 * neither is touched, because the match runs on, and only the controls' drawing order and the
 * content's orientation change.
 */
#include "modes/PauseWindow.h"

#include <cmath>

#include "core/Adverts.h"
#include "core/GameModeManager.h"
#include "core/MatchOptions.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/DrawingLayer.h"
#include "modes/ResumeCountdown.h"
#include "online/RoomConnection.h"
#include "shell/Manager.h"

namespace {

void SetPaused(bool paused) {
  if (Manager* manager = Manager::Instance()) manager->isPaused = paused;
}

}  // namespace

void PauseWindow::Appear() {
  GameMode* mode = GameModeManager::Current();
  if (mode == nullptr || !mode->CanPause()) return;
  // A count left from an earlier resume would otherwise set the time scale back to the match's
  // speed under the open window.
  if (ResumeCountdown* countdown = ResumeCountdown::Instance()) countdown->Stop();
  if (DrawingLayer* layer = controls.get()) layer->SetSortingOrder(kPausedControlsOrder);
  Window::Appear();
  GameModeManager* modes = GameModeManager::Instance();
  if (modes != nullptr && modes->IsOnline()) {
    if (kv::GameObject* c = content.get()) {
      const glm::vec3 s = c->transform().local_scale();
      // A guest gets negative x and y, a half turn; taking the absolute value first keeps a second
      // opening from turning it back.
      const float sign = modes->isHost ? 1.0f : -1.0f;
      c->transform().set_local_scale({sign * std::abs(s.x), sign * std::abs(s.y), s.z});
    }
    return;
  }
  SetPaused(true);
  world().time().time_scale = 0.0f;
}

void PauseWindow::Disappear() { Window::Disappear(); }

void PauseWindow::Disappeared() {
  Window::Disappeared();
  if (DrawingLayer* layer = controls.get()) layer->SetSortingOrder(kControlsOrder);
  GameModeManager* modes = GameModeManager::Instance();
  if (modes != nullptr && modes->IsOnline()) return;
  // Play goes on after a 3-2-1, so no one is caught by the first shot.
  if (ResumeCountdown* countdown = ResumeCountdown::Instance()) {
    // The flag stays raised through the count.
    countdown->Run([] { SetPaused(false); });
    return;
  }
  world().time().time_scale = GameModeManager::MatchTimescale(world());
  SetPaused(false);
}

void PauseWindow::ExitToMenu() {
  GameModeManager* modes = GameModeManager::Instance();
  if (modes != nullptr && modes->IsOnline())
    if (RoomConnection* rooms = RoomConnection::In(world())) rooms->Disconnect();
  if (Adverts* adverts = Adverts::In(world())) adverts->ShowInterstitial();
  world().load_scene(Manager::kMainScene);
}
