#pragma once
// The local rules a player name must pass, shared by the game's name screen
// and korvane-server. No dependency beyond the standard library, so the game
// can link it without pulling in the server.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class NameVerdict {
  ok,
  too_short,    // fewer than 5 characters
  too_long,     // more than 15 characters
  not_allowed,  // offensive or reserved word, or characters outside A-Z, a-z, 0-9
};

// Returns the text of a verdict for logs ("ok", "too short", ...).
const char* to_string(NameVerdict verdict);

class NameRules {
 public:
  static constexpr std::size_t min_length = 5;
  static constexpr std::size_t max_length = 15;

  NameRules() = default;
  explicit NameRules(std::vector<std::string> offensive_words);

  // Reads one word per line; spaces and carriage returns are dropped and
  // lines left empty are skipped, since an empty word would match every name.
  // Returns false when the file cannot be read.
  bool load_offensive_words(const std::string& path);
  static std::vector<std::string> parse_word_list(std::string_view text);

  // Length in characters (UTF-8 code points), as the player counts them.
  static std::size_t length_in_characters(std::string_view name);

  // The length test alone, the first step of the name screen.
  static NameVerdict check_length(std::string_view name);

  // The word and character tests alone: offensive words, "NoName", spaces,
  // letters and digits only, the reserved names, "Anonymous" and "Guest".
  bool is_allowed(std::string_view name) const;

  // The full local check: length first, then the word and character tests.
  NameVerdict check(std::string_view name) const;

  // True when some entry equals `word` or is contained in it, compared
  // upper-cased.
  static bool array_has(const std::vector<std::string>& array, std::string_view word);

  // Names no player may take, in any letter case and anywhere in the name.
  static const std::vector<std::string>& unavailable_names();

  const std::vector<std::string>& offensive_words() const { return words_; }

 private:
  std::vector<std::string> words_;  // upper-cased
};

// ASCII upper case; other bytes unchanged.
std::string to_upper_ascii(std::string_view text);
std::string to_lower_ascii(std::string_view text);

}  // namespace kv
