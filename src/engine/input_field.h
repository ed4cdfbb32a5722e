#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/key.h"
#include "engine/ref.h"

namespace kv {

class Text;

enum class ContentType {
  Standard,      // anything printable
  Alphanumeric,  // letters and digits
  IntegerNumber, // digits, one leading minus
  Name,          // letters, digits, spaces, '_' and '-'
  Pin,           // digits only
};

// A one-line text entry (player names, redeem codes). A tap on its Image
// focuses it; typed text is filtered by content_type, capped at
// character_limit characters (0 = no limit; counted in code points) and
// shown in text_component, or placeholder_component while empty. Enter, a
// tap elsewhere or deactivate() ends the edit and calls on_end_edit;
// only Enter calls on_submit first (leaving a field is not confirming it);
// every change calls on_value_changed.
class InputField : public Component {
 public:
  Ref<Text> text_component;
  Ref<Text> placeholder_component;
  int character_limit = 0;
  ContentType content_type = ContentType::Standard;
  bool interactable = true;
  Event<const std::string&> on_value_changed;
  Event<const std::string&> on_end_edit;
  Event<const std::string&> on_submit;

  const std::string& text() const { return text_; }
  // Sets the text (filtered and capped) and calls on_value_changed if it changed.
  void set_text(std::string value);
  void set_text_without_notify(std::string value);

  bool is_focused() const { return focused_; }
  void activate();    // takes keyboard focus
  void deactivate();  // ends the edit

  // Called by Input while focused.
  void type_text(std::string_view utf8);
  void press_key(Key key);

  // What set_text would keep of a value.
  std::string filter(std::string_view value) const;

 protected:
  void awake() override;
  void late_update() override;
  void on_disable() override;

 private:
  void refresh_display();
  std::string text_;
  bool focused_ = false;
};

}  // namespace kv
