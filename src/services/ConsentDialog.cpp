/*
 * Connects the scene's consent window to the local consent service. The service calls Present()
 * through the presenter registered in awake(), the player may flip the toggle, and Accept() sends
 * the answer back through close_dialog().
 */
#include "services/ConsentDialog.h"

#include "engine/input.h"
#include "services/ConsentService.h"

void ConsentDialog::awake() {
  // Of() installs the local service if the world has none, so it must run before Find(). With
  // another kind of service Find() gives null and this dialog stays idle.
  kv::ConsentService::Of(world());
  if (kv::LocalConsentService* service = kv::LocalConsentService::Find(world())) {
    kv::Ref<ConsentDialog> self(this);
    service->set_presenter([self](const std::vector<kv::ConsentSection>&) {
      if (ConsentDialog* dialog = self.get()) dialog->Present();
    });
  }
}

void ConsentDialog::update() {
  const kv::Input* input = world().service<kv::Input>();
  if (input == nullptr || !input->confirm_pressed()) return;
  const kv::LocalConsentService* service = kv::LocalConsentService::Find(world());
  if (service != nullptr && service->dialog_showing()) Accept();
}

void ConsentDialog::on_destroy() {
  if (kv::LocalConsentService* service = kv::LocalConsentService::Find(world())) service->clear_presenter();
}

void ConsentDialog::Present() {
  kv::LocalConsentService* service = kv::LocalConsentService::Find(world());
  // Only the first section is shown, and its identifier is kept for Accept().
  if (service == nullptr || service->sections().empty()) return;
  const kv::ConsentSection& section = service->sections().front();
  sectionId_ = section.id;
  if (kv::Text* text = title.get()) text->set_text(section.title);
  if (kv::Text* text = description.get()) text->set_text(section.description);
  toggleOn = section.toggle_default;
  // The tick's parent is hidden, not just the tick. Accept() still answers with toggleOn, so a
  // section without a toggle is answered with its default.
  if (kv::GameObject* tick = toggleTick.get()) tick->parent()->set_active(section.show_toggle);
  ShowToggle();
  if (Window* w = window.get()) w->Appear();
}

void ConsentDialog::Toggle() {
  toggleOn = !toggleOn;
  ShowToggle();
}

void ConsentDialog::ShowToggle() {
  if (kv::GameObject* tick = toggleTick.get()) tick->set_active(toggleOn);
}

void ConsentDialog::Accept() {
  kv::LocalConsentService* service = kv::LocalConsentService::Find(world());
  // Ignores a press when no dialog is open, such as a second press after the first has closed it.
  if (service == nullptr || !service->dialog_showing()) return;
  if (Window* w = window.get()) w->Disappear();
  service->close_dialog({{sectionId_, toggleOn ? kv::ConsentState::Yes : kv::ConsentState::No}});
}
