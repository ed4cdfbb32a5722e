/*
 * Reads settings from JSON, checks each value and writes the settings back as JSON. One table ties
 * each key to a text member and a check; overlay looks keys up in it and to_json walks it, so a
 * new setting needs its row there. load reads the file and hands the text to parse, which lets
 * overlay apply the document to default settings. Problems travel as texts, with an empty one
 * meaning success, and the first problem ends the work.
 */
#include "engine/settings.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kv {

namespace {

using Json = nlohmann::json;

// Picks the validator in check_value. Each kind but AnyText refuses an empty text, so such a
// setting is left out of a file rather than set to "".
enum class Check { BaseAddress, Link, MailAddress, RoomsAddress, AnyText, OnOff };

// The member is reached through a function because a pointer to member cannot name a nested one
// such as links.store_page.
struct Field {
  const char* section;  // nullptr: a top-level key
  const char* key;
  std::string& (*member)(Settings&);
  Check check;
};

// The lambda captures nothing, so it converts to the plain function pointer in Field. The path is
// pasted behind "s.", which lets it contain dots.
#define KV_SETTING(section, key, path, check) \
  Field { section, key, [](Settings& s) -> std::string& { return s.path; }, Check::check }

// The one list of settings: file layout, members and checks.
const Field kFields[] = {
    KV_SETTING(nullptr, "backend_base_address", backend_base_address, BaseAddress),
    KV_SETTING(nullptr, "ads_options_base_address", ads_options_base_address, BaseAddress),
    KV_SETTING(nullptr, "rooms_address", rooms_address, RoomsAddress),
    KV_SETTING(nullptr, "font", font, AnyText),
    KV_SETTING(nullptr, "developer_codes", developer_codes, OnOff),
    KV_SETTING("advert_units", "appID", advert_units.app_id, AnyText),
    KV_SETTING("advert_units", "interstitialID", advert_units.interstitial_id, AnyText),
    KV_SETTING("advert_units", "interstitialID_High", advert_units.interstitial_id_high, AnyText),
    KV_SETTING("advert_units", "interstitialID_Medium", advert_units.interstitial_id_medium,
               AnyText),
    KV_SETTING("advert_units", "reviveID", advert_units.revive_id, AnyText),
    KV_SETTING("advert_units", "reviveID_High", advert_units.revive_id_high, AnyText),
    KV_SETTING("advert_units", "reviveID_Medium", advert_units.revive_id_medium, AnyText),
    KV_SETTING("advert_units", "vipID", advert_units.vip_id, AnyText),
    KV_SETTING("advert_units", "vipID_High", advert_units.vip_id_high, AnyText),
    KV_SETTING("advert_units", "vipID_Medium", advert_units.vip_id_medium, AnyText),
    KV_SETTING("advert_units", "dailyticketID", advert_units.dailyticket_id, AnyText),
    KV_SETTING("advert_units", "dailybossID", advert_units.dailyboss_id, AnyText),
    KV_SETTING("links", "store_page", links.store_page, Link),
    KV_SETTING("links", "other_game_store_page", links.other_game_store_page, Link),
    KV_SETTING("links", "music_page", links.music_page, Link),
    KV_SETTING("links", "community_chat_invite", links.community_chat_invite, Link),
    KV_SETTING("links", "privacy_policy", links.privacy_policy, Link),
    KV_SETTING("links", "donation_page", links.donation_page, Link),
    KV_SETTING("links", "contact_address", links.contact_address, MailAddress),
};

#undef KV_SETTING

// A section used in kFields has to be listed here as well, or overlay takes its name for a
// top-level key and reports an unknown setting.
const char* const kSections[] = {"advert_units", "links"};

// The names carry their article because they end the phrase "expected ..., found ...".
std::string json_type_name(const Json& value) {
  if (value.is_string()) return "a text";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_null()) return "null";
  if (value.is_array()) return "an array";
  return "an object";
}

// std::tolower is undefined for negative values other than EOF, which a plain char above 0x7f can
// be; hence the cast.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Refuses everything up to the space (0x20), tabs and line breaks included, and DEL (0x7f). The
// unsigned cast lets UTF-8 bytes from 0x80 up pass instead of comparing as negative.
bool has_space_or_control(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return true;
  }
  return false;
}

// The host of "scheme://host[:port][/...]", without brackets for IPv6.
std::string_view url_host(std::string_view address) {
  // The path is cut off before '@' and ':' are looked for, since it may contain both. After the
  // scheme, "u:p@host:80/a@b" shrinks to "u:p@host:80", then "host:80", then "host". Dropping the
  // part before '@' matters to check_base_address, which must judge the real host and not a user
  // name that looks like a loopback one.
  const auto start = address.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = address.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    return close == std::string_view::npos ? std::string_view{} : rest.substr(1, close - 1);
  }
  return rest.substr(0, rest.find(':'));
}

// The port text of "scheme://host:port/..."; nullopt when no port is given.
std::optional<std::string_view> url_port(std::string_view address) {
  // Makes the same cuts as url_host, and the two have to stay in step so that both read the same
  // part of the address.
  const auto start = address.find("://");
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = address.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // Skips the colons inside an IPv6 host: "[::1]:80" becomes "]:80", whose first colon starts the
  // port. Without a closing bracket the rest becomes empty and no port is reported.
  if (rest.starts_with('[')) rest = rest.substr(std::min(rest.size(), rest.find(']')));
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // A colon with nothing behind it gives an empty text, not nullopt, so that check_port refuses
  // it.
  return rest.substr(colon + 1);
}

// Empty when the text is a port number in 1..65535.
std::string check_port(std::string_view port) {
  // Five digits at most keep the sum at 99999 or less, well within an int. Leading zeros are
  // accepted: "00080" counts as 80.
  if (port.empty() || port.size() > 5) return "the port must be a number in 1..65535";
  int number = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return "the port must be a number in 1..65535";
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 65535) return "the port must be a number in 1..65535";
  return {};
}

bool is_loopback(std::string_view host) {
  const std::string h = lower(host);
  return h == "localhost" || h == "::1" || h.starts_with("127.");
}

std::string check_web_address(std::string_view address) {
  const std::string l = lower(address);
  if (!l.starts_with("http://") && !l.starts_with("https://")) {
    return "expected an http:// or https:// address";
  }
  if (has_space_or_control(address)) return "the address contains spaces or control characters";
  if (url_host(address).empty()) return "the address has no host";
  if (const auto port = url_port(address)) {
    if (std::string problem = check_port(*port); !problem.empty()) return problem;
  }
  return {};
}

std::string check_mail_address(std::string_view address) {
  // Exactly one '@' with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" do not.
  const auto at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos) {
    return "expected a mail address (name@domain)";
  }
  // NOTE: the address becomes the head of a mailto: link, so characters that
  // would start its query part or escape it are refused here.
  if (has_space_or_control(address) || address.find_first_of("?&#%:/<>\"") != address.npos) {
    return "the mail address contains characters that a mail link cannot carry";
  }
  return {};
}

// Returns the problem as a text, empty when the value is accepted. "on" and "off" are matched
// exactly, so "On" is refused.
std::string check_value(Check check, std::string_view value) {
  switch (check) {
    case Check::BaseAddress: return Settings::check_base_address(value);
    case Check::Link: return check_web_address(value);
    case Check::MailAddress: return check_mail_address(value);
    case Check::RoomsAddress: return Settings::check_rooms_address(value);
    case Check::AnyText: return {};
    case Check::OnOff: return value == "on" || value == "off" ? std::string() : std::string("expected \"on\" or \"off\"");
  }
  return {};
}

// Names the place in the document for error texts: "/links/store_page" inside a section, "/font"
// at the top level.
std::string json_path(const char* section, std::string_view key) {
  std::string path = "/";
  if (section) {
    path += section;
    path += '/';
  }
  path += key;
  return path;
}

const Field* find_field(const char* section, std::string_view key) {
  for (const Field& field : kFields) {
    // Both sides must be top-level or both in the same section, so "store_page" outside "links" is
    // not found. Testing for null first keeps a string_view from being built on a null pointer.
    const bool same_section =
        (section == nullptr) == (field.section == nullptr) &&
        (section == nullptr || std::string_view(section) == field.section);
    if (same_section && key == field.key) return &field;
  }
  return nullptr;
}

}  // namespace

std::string Settings::check_base_address(std::string_view address) {
  // Once this has passed, the scheme is known and the host is not empty, which the loopback test
  // below builds on.
  if (std::string error = check_web_address(address); !error.empty()) return error;
  if (!address.ends_with('/')) return "a base address must end with \"/\"";
  // NOTE: the backend receives the player's tag with every request, so it
  // travels unencrypted only to this machine itself.
  if (lower(address).starts_with("http://") && !is_loopback(url_host(address))) {
    return "plain http is only accepted for loopback hosts; use https://";
  }
  return {};
}

// Takes host and port without a scheme. For "[::1]:7000" the bracket closes at index 4, the host
// is the three characters from index 1, and the port starts at index 6.
std::string Settings::check_rooms_address(std::string_view address) {
  std::string_view host;
  std::string_view port;
  if (address.starts_with('[')) {
    const auto close = address.find(']');
    if (close == std::string_view::npos || close + 1 >= address.size() ||
        address[close + 1] != ':') {
      return "expected [host]:port";
    }
    host = address.substr(1, close - 1);
    port = address.substr(close + 2);
  } else {
    // The last colon separates the port. Another one left in the host means an IPv6 address
    // without brackets, as in "::1:7000", where host and port could not be told apart reliably.
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) return "expected host:port";
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return "an IPv6 host goes in brackets: [host]:port";
  }
  if (host.empty() || has_space_or_control(host)) return "expected host:port with a host";
  return check_port(port);
}

// Keys missing from the document keep their present values. The source only serves to name the
// file in error texts.
std::string Settings::overlay(const Json& doc, std::string_view source) {
  const std::string prefix = "settings file \"" + std::string(source) + "\": ";
  if (!doc.is_object()) return prefix + "/: expected an object, found " + json_type_name(doc);
  // Values go into a copy that replaces *this after the last key, so a problem halfway through
  // leaves the settings as they were.
  Settings next = *this;
  auto apply = [&](const char* section, const std::string& key, const Json& value) -> std::string {
    const Field* field = find_field(section, key);
    const std::string path = json_path(section, key);
    if (!field) return prefix + path + ": unknown setting";
    // Settings are texts without exception, the switches too: true for "developer_codes" is
    // refused with "expected a text, found a boolean".
    if (!value.is_string()) {
      return prefix + path + ": expected a text, found " + json_type_name(value);
    }
    const auto& text = value.get_ref<const std::string&>();
    if (std::string problem = check_value(field->check, text); !problem.empty()) {
      return prefix + path + ": " + problem;
    }
    field->member(next) = text;
    return {};
  };
  // The key alone decides whether a value is a section or a single setting; sections are opened
  // one level deep and no further.
  for (const auto& [key, value] : doc.items()) {
    const char* section = nullptr;
    for (const char* s : kSections) {
      if (key == s) section = s;
    }
    if (!section) {
      if (std::string error = apply(nullptr, key, value); !error.empty()) return error;
      continue;
    }
    // An empty object passes and changes nothing, while a text in place of a section is reported
    // under the section's own path.
    if (!value.is_object()) {
      return prefix + "/" + key + ": expected an object, found " + json_type_name(value);
    }
    for (const auto& [inner, inner_value] : value.items()) {
      if (std::string error = apply(section, inner, inner_value); !error.empty()) return error;
    }
  }
  *this = std::move(next);
  return {};
}

Json Settings::to_json() const {
  Json doc = Json::object();
  // The accessors in kFields take a non-const Settings, so this const method reads through a copy.
  Settings copy = *this;
  for (const Field& field : kFields) {
    const std::string& value = field.member(copy);
    if (field.section) {
      // Indexing creates the section's object when its first setting is written. Settings that
      // were never changed are written as well.
      doc[field.section][field.key] = value;
    } else {
      doc[field.key] = value;
    }
  }
  return doc;
}

SettingsResult Settings::parse(std::string_view text, std::string_view source) {
  SettingsResult result;
  Json doc;
  // Only the parsing can throw here on bad input; the exception becomes an error text, so callers
  // look at result.error alone.
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {  // NOTE: a number too large to hold is out_of_range, not parse_error.
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (const auto end = what.find("] "); what.starts_with("[json.") && end != what.npos) {
      what.erase(0, end + 2);
    }
    result.error = "settings file \"" + std::string(source) + "\": malformed JSON: " + what;
    return result;
  }
  result.error = result.settings.overlay(doc, source);
  // With an error the caller gets plain defaults beside it, never a partly applied file.
  if (!result.error.empty()) result.settings = Settings{};
  return result;
}

SettingsResult Settings::load(const std::filesystem::path& file) {
  // Binary mode hands the bytes to the parser as they are, without translating line ends.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SettingsResult result;
    result.error = "settings file \"" + file.string() + "\": cannot be read";
    return result;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    SettingsResult result;
    result.error = "settings file \"" + file.string() + "\": cannot be read";
    return result;
  }
  // An empty file gets no special treatment: it reaches parse and comes back as malformed JSON.
  // The path goes along as the source named in errors.
  return parse(text, file.string());
}

}  // namespace kv
