/*
 * Moves a window between hidden and shown by playing a clip and waiting for the animator's end
 * event. Appear and Disappear both disable the buttons first, and Appeared enables them again.
 */
#include "core/Window.h"

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/game_object.h"

void Window::AddWindowStates(kv::Animator& a) {
  if (!a.has_state("Appear")) a.add_state("Appear", "window_appear");
  if (!a.has_state("Disappear")) a.add_state("Disappear", "window_disappear");
  if (!a.has_state("Display")) a.add_state("Display", "window_display");
}

void Window::awake() {
  // Binds early only when an animator is already assigned; start looks one up on the object
  // otherwise.
  if (animator) Bind(animator.get());
}

void Window::start() {
  if (!animator) animator = get_component<kv::Animator>();
  Bind(animator.get());
}

kv::Animator* Window::FindAnimator() {
  if (kv::Animator* a = animator.get()) return a;
  kv::Animator* found = get_component<kv::Animator>();
  Bind(found);
  return found;
}

void Window::Bind(kv::Animator* found) {
  // awake, start and FindAnimator may all pass the same animator; without this check each end
  // event would be handled more than once.
  if (found == nullptr || bound_.get() == found) return;
  bound_ = found;
  kv::Ref<Window> self = this;
  found->on_event("Appeared", [self] {
    if (Window* w = self.get()) w->Appeared();
  });
  found->on_event("Disappeared", [self] {
    if (Window* w = self.get()) w->Disappeared();
  });
}

void Window::SetButtons(bool interactable) {
  for (const auto& ref : buttons)
    if (kv::Button* b = ref.get()) b->interactable = interactable;
}

void Window::Appear() {
  if (kv::GameObject* c = content.get()) c->set_active(true);
  SetButtons(false);
  kv::Animator* a = FindAnimator();
  // NOTE: without its clip the window would never finish coming in; it is
  // then shown at once.
  if (a == nullptr || !a->play("Appear")) Appeared();
}

void Window::Disappear() {
  // Must come before play, so that no button can be pressed while the window leaves. Without a
  // playable clip the content is hidden at once.
  SetButtons(false);
  kv::Animator* a = FindAnimator();
  if (a == nullptr || !a->play("Disappear")) Disappeared();
}

void Window::Appeared() { SetButtons(true); }

void Window::Disappeared() {
  if (kv::GameObject* c = content.get()) c->set_active(false);
}
