/*
 * Turns a URL-encoded body into a Form and holds helpers for single pieces of text.
 * parse_urlencoded cuts the body at '&', runs each name and value through decode and stores the
 * pair with Form::add; the first problem abandons the whole form. is_clean_text and parse_integer
 * are separate checks that the parser does not run, so a caller applies them to the values itself.
 */
#include "form.h"

#include <charconv>

namespace kv::backend {

bool Form::add(std::string name, std::string value) {
  if (find(name)) return false;
  fields_.emplace_back(std::move(name), std::move(value));
  return true;
}

// A linear scan. The pointer leads into fields_, so a later add can invalidate it.
const std::string* Form::find(std::string_view name) const {
  for (const auto& [n, v] : fields_) {
    if (n == name) return &v;
  }
  return nullptr;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The limit counts decoded bytes: "x+y%21" becomes the four bytes "x y!", since %21 is 2*16+1 =
// 33. On false, `out` may hold a partial result.
bool decode(std::string_view in, std::size_t limit, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      if (i + 2 >= in.size()) return false;
      const int hi = hex_value(in[i + 1]);
      const int lo = hex_value(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (out.size() >= limit) return false;
    out.push_back(c);
  }
  return true;
}

}  // namespace

std::optional<Form> parse_urlencoded(std::string_view body, const FormLimits& limits,
                                     std::string* error) {
  auto refuse = [&](const char* why) -> std::optional<Form> {
    if (error) *error = why;
    return std::nullopt;
  };
  Form form;
  std::size_t start = 0;
  // `start` passes the end after the last pair, which ends the loop. An empty body or a trailing
  // '&' gives one empty pair, which is skipped.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // Only the first '=' splits, so "a=b=c" has the value "b=c"; without '=' the whole pair is the
    // name and the value is empty.
    const std::string_view raw_name = pair.substr(0, eq);
    const std::string_view raw_value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    std::string name, value;
    if (!decode(raw_name, limits.max_name_bytes, name)) return refuse("bad or overlong field name");
    if (name.empty()) return refuse("empty field name");
    if (!decode(raw_value, limits.max_value_bytes, value)) return refuse("bad or overlong field value");
    if (form.size() >= limits.max_fields) return refuse("too many fields");
    if (!form.add(std::move(name), std::move(value))) return refuse("duplicate field");
  }
  return form;
}

std::string url_encode(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type keeps c >> 4 within 0..15 for bytes above 0x7F. A space becomes %20, not
  // '+'; decode reads both.
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

bool is_clean_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not text.
    static constexpr std::uint32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x80 && cp < 0xA0) return false;  // C1 controls
    i += extra + 1;
  }
  return true;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  const std::size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
  // Any 18-digit number fits in 64 bits, so the conversion below cannot overflow. A lone "-" has
  // no digits and is refused.
  if (digits == 0 || digits > 18) return std::nullopt;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checking `ptr` refuses trailing characters, as in "12x".
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace kv::backend
