/*
 * Decides whether a player name may be used and, if not, why. check() runs the length test and
 * then is_allowed(), so the first failing test sets the verdict. Words are compared in ASCII upper
 * case: the offensive list is folded once, when a NameRules is built, and a name is folded each
 * time it is tested. words_ is the only state an object holds, and load_offensive_words() replaces
 * it as a whole.
 */
#include "name_rules.h"

#include <fstream>
#include <sstream>

namespace kv {

const char* to_string(NameVerdict verdict) {
  switch (verdict) {
    case NameVerdict::ok: return "ok";
    case NameVerdict::too_short: return "too short";
    case NameVerdict::too_long: return "too long";
    case NameVerdict::not_allowed: return "not allowed";
  }
  // Reached only by a value cast from outside the enumerators.
  return "?";
}

std::string to_upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

NameRules::NameRules(std::vector<std::string> offensive_words) {
  for (auto& w : offensive_words) {
    std::string cleaned;
    // Lists passed in directly get the cleaning that parse_word_list() does, and lose line feeds
    // too.
    for (char c : w) {
      if (c != ' ' && c != '\r' && c != '\n') cleaned.push_back(c);
    }
    if (!cleaned.empty()) words_.push_back(to_upper_ascii(cleaned));
  }
}

std::vector<std::string> NameRules::parse_word_list(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // With `<=` the loop also runs at start == size, where substr() is still valid and gives an
  // empty word; end + 1 then lies past the text and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string word;
    for (char c : text.substr(start, end - start)) {
      if (c != ' ' && c != '\r') word.push_back(c);
    }
    if (!word.empty()) words.push_back(std::move(word));
    start = end + 1;
  }
  return words;
}

bool NameRules::load_offensive_words(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves the current words in place; an empty file clears them and
  // still counts as loaded.
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *this = NameRules(parse_word_list(text.str()));
  return true;
}

std::size_t NameRules::length_in_characters(std::string_view name) {
  std::size_t count = 0;
  for (unsigned char c : name) {
    // "Zoë12" is 6 bytes but counts as 5, so it passes check_length(); is_allowed() then refuses
    // it for the ë.
    if ((c & 0xC0) != 0x80) ++count;  // count every byte but continuation bytes
  }
  return count;
}

NameVerdict NameRules::check_length(std::string_view name) {
  const std::size_t n = length_in_characters(name);
  if (n < min_length) return NameVerdict::too_short;
  if (n > max_length) return NameVerdict::too_long;
  return NameVerdict::ok;
}

const std::vector<std::string>& NameRules::unavailable_names() {
  static const std::vector<std::string> names = {"Administrator", "Creator", "Admin",
                                                 "None",          "Guest",   "Editor"};
  return names;
}

bool NameRules::array_has(const std::vector<std::string>& array, std::string_view word) {
  const std::string upper_word = to_upper_ascii(word);
  for (const auto& entry : array) {
    const std::string upper_entry = to_upper_ascii(entry);
    // The entry is searched for in the word, not the reverse: "Admin" hits "xAdmin1", but "Adm" is
    // not hit.
    if (upper_entry == upper_word || upper_word.find(upper_entry) != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool NameRules::is_allowed(std::string_view name) const {
  const std::string upper = to_upper_ascii(name);
  for (const auto& w : words_) {
    if (upper.find(w) != std::string::npos) return false;
  }
  if (name.empty()) return false;
  for (char c : name) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;  // also refuses spaces and every non-ASCII letter
  }
  // "NONAME" does not contain the reserved "NONE", so array_has() would not catch it.
  if (upper.find("NONAME") != std::string::npos) return false;
  if (array_has(unavailable_names(), name)) return false;
  if (upper.find("ANONYMOUS") != std::string::npos || upper.find("GUEST") != std::string::npos) {
    return false;
  }
  return true;
}

NameVerdict NameRules::check(std::string_view name) const {
  const NameVerdict length = check_length(name);
  if (length != NameVerdict::ok) return length;
  return is_allowed(name) ? NameVerdict::ok : NameVerdict::not_allowed;
}

}  // namespace kv
