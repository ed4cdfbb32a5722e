/*
 * Keeps one line of filtered UTF-8 text and its edit state. New text, whether set by code or
 * typed, goes through filter() before it reaches text_, and refresh_display() then copies it to
 * the Text components. Focus is held both here and in Input, so activate() and deactivate() update
 * the two together. Input calls type_text() and press_key(), which do nothing without focus.
 */
#include "engine/input_field.h"

#include <cstdint>

#include "engine/canvas_group.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/text.h"
#include "engine/world.h"

namespace kv {

namespace {

// Splits UTF-8 into code points with their bytes; malformed bytes are skipped.
template <class F>
void for_each_code_point(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. Zero marks a
    // byte that cannot start a character.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
      continue;
    }
    // The first byte gives its low bits and each following byte six more: C3 A9 becomes 3 << 6 |
    // 0x29, which is 0xE9.
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1fu : len == 3 ? c & 0x0fu : c & 0x07u;
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) ok = false;
      cp = cp << 6 | (cc & 0x3fu);
    }
    if (!ok) {
      // Moving on by one byte instead of len keeps a valid character that follows a broken start.
      ++i;
      continue;
    }
    f(cp, s.substr(i, len));
    i += len;
  }
}

bool is_ascii_letter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(std::uint32_t c) { return c >= '0' && c <= '9'; }

bool allowed(ContentType type, std::uint32_t c, std::size_t position) {
  // Control characters, newline included, are refused for every type, which keeps the text on one
  // line.
  if (c < 0x20 || c == 0x7f) return false;
  switch (type) {
    case ContentType::Standard: return true;
    case ContentType::Alphanumeric: return is_ascii_letter(c) || is_digit(c);
    case ContentType::IntegerNumber: return is_digit(c) || (c == '-' && position == 0);
    case ContentType::Name: return is_ascii_letter(c) || is_digit(c) || c == ' ' || c == '_' || c == '-';
    case ContentType::Pin: return is_digit(c);
  }
  return false;
}

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for_each_code_point(s, [&](std::uint32_t, std::string_view) { ++n; });
  return n;
}

}  // namespace

std::string InputField::filter(std::string_view value) const {
  std::string out;
  std::size_t count = 0;
  for_each_code_point(value, [&](std::uint32_t cp, std::string_view bytes) {
    if (character_limit > 0 && count >= static_cast<std::size_t>(character_limit)) return;
    // The position is the number of characters kept so far, so for IntegerNumber " -5" loses its
    // space and still keeps the minus.
    if (!allowed(content_type, cp, count)) return;
    out += bytes;
    ++count;
  });
  return out;
}

void InputField::set_text(std::string value) {
  std::string filtered = filter(value);
  // The comparison uses the filtered value, so input that is filtered back to the present text
  // raises no event.
  if (filtered == text_) return;
  text_ = std::move(filtered);
  refresh_display();
  on_value_changed.invoke(text_);
}

void InputField::set_text_without_notify(std::string value) {
  text_ = filter(value);
  refresh_display();
}

void InputField::activate() {
  if (focused_ || !interactable) return;
  focused_ = true;
  if (Input* input = world().service<Input>()) input->set_focused_field(this);
  refresh_display();
}

void InputField::deactivate() {
  if (!focused_) return;
  // Cleared first, so a nested deactivate() from a handler returns at once and on_end_edit runs
  // once per edit.
  focused_ = false;
  if (Input* input = world().service<Input>(); input != nullptr && input->focused_field() == this)
    input->set_focused_field(nullptr);
  refresh_display();
  on_end_edit.invoke(text_);
}

void InputField::type_text(std::string_view utf8) {
  if (!focused_) return;
  // Filtering the whole result keeps the rules in one place (a minus only
  // first, the limit counted in code points).
  std::string combined = text_;
  const std::size_t before = code_points(text_);
  combined.append(utf8);
  std::string filtered = filter(combined);
  // If the limit was lowered from 8 to 4 while 6 characters stand, filtering would cut the text to
  // 4; the typing is dropped instead.
  if (code_points(filtered) < before) return;
  set_text(std::move(filtered));
}

void InputField::press_key(Key key) {
  if (!focused_) return;
  if (key == Key::Backspace) {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the start of the last character: in 61 C3 A9 the cut
    // goes from 2 to 1 and leaves "a".
    std::size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xc0) == 0x80) --cut;
    set_text(text_.substr(0, cut));
  } else if (key == Key::Enter) {
    on_submit.invoke(text_);
    deactivate();
  } else if (key == Key::Escape || key == Key::Back) {
    deactivate();
  }
}

void InputField::awake() { refresh_display(); }

void InputField::late_update() {
  // Losing permission to interact in mid-edit ends the edit, and on_end_edit still runs.
  if (focused_ && (!interactable || !groups_allow_interaction(game_object()))) deactivate();
  refresh_display();
}

void InputField::on_disable() { deactivate(); }

// The caret goes only into the shown text, never into text_. Doubling the time gives half-second
// phases: 0.3 s yields 0 and shows it, 0.7 s yields 1 and hides it.
void InputField::refresh_display() {
  if (Text* t = text_component.get()) {
    // A caret that blinks on real time, so it blinks in paused menus too.
    const bool caret = focused_ && static_cast<long long>(world().time().unscaled_time * 2.0) % 2 == 0;
    if (caret)
      t->text = text_ + "|";
    else
      t->text = text_;
  }
  if (Text* p = placeholder_component.get()) p->set_enabled(text_.empty() && !focused_);
}

}  // namespace kv
