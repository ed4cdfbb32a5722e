/*
 * Parses line-based sprite text into decoded RGBA frames and stops at the first mistake.
 * SpriteSheet::load reads a file for parse, which runs a Parser over the text. Each line goes to a
 * handler that fills the pending sprite; the next `sprite` line or the end of the text makes
 * finish() check it, apply flips and turn, and look its characters up in the merged palettes.
 * Finished sprites stay at hand as characters, so a `from` can copy only a sprite that stands
 * earlier. Errors travel as Fail and leave as SpriteError.
 */
#include "engine/sprite_sheet.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

namespace kv {

std::string SpriteIssue::describe() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  return out + ": " + message;
}

namespace {

// The newline goes in front of each issue after the first, so the text has no trailing newline and
// is empty for an empty list.
std::string join_issues(const std::vector<SpriteIssue>& issues) {
  std::string out;
  for (const auto& issue : issues) {
    if (!out.empty()) out += '\n';
    out += issue.describe();
  }
  return out;
}

}  // namespace

// Bases are initialised before members, so the text is joined from `issues` before the list is
// moved into issues_.
SpriteError::SpriteError(std::vector<SpriteIssue> issues)
    : std::runtime_error(join_issues(issues)), issues_(std::move(issues)) {}

namespace {

// Thrown inside the parser and turned into a SpriteError by parse().
struct Fail {
  // An owned copy, because the Parser that holds the name is destroyed while the exception
  // unwinds.
  std::string file;
  int line;
  std::string message;
};

using Palette = std::array<std::optional<Rgba8>, 128>;

// '\n' is absent because for_each_line has already cut the text there. Unlike std::isspace, the
// answer depends on no locale and a negative char does no harm.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Only narrows the view: the result points into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Splits a directive into words, dropping a trailing "# comment" (a '#' that
// starts a word and is followed by a space or the end of the line; colours
// such as #ff4d5e are words of their own).
std::vector<std::string_view> words_of(std::string_view line) {
  // These are views into `line`, so they last only as long as the text being parsed.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i >= line.size()) break;
    // "pivot 4 8 # centre" ends here after three words, while in "#ff4d5e" the '#' is followed by
    // 'f' and the word goes on. "color # #ffffff" stops after its first word, so apply_color
    // refuses it for its word count.
    if (line[i] == '#' && (i + 1 == line.size() || is_space(line[i + 1]))) break;
    std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string quoted(std::string_view s) {
  std::string out = "'";
  // At most 40 bytes are shown, so a binary or very long line can't swamp the message. Reading
  // them as unsigned keeps the kHex index in range: byte 0xe9 gives 14 and 9, where a negative
  // char would shift to a negative index.
  for (unsigned char c : s.substr(0, 40)) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (s.size() > 40) out += "...";
  return out + "'";
}

// Starts at 33 where quoted() starts at 32: a space between quotes is hard to make out, so it
// reads "byte 0x20".
std::string char_text(unsigned char c) {
  if (c >= 33 && c < 127) return std::string("'") + static_cast<char>(c) + "'";
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

// Names of sprites and palettes: also file names, so no path characters.
bool valid_name(std::string_view s) {
  // Keep '.' and '/' out if this set is ever widened: palette_folder joins the name straight into
  // a file path.
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// '.' is the transparent pixel, and a line that begins with '#' is skipped as a comment, so a grid
// row starting with such a key would be lost.
bool valid_palette_char(unsigned char c) { return c >= 33 && c < 127 && c != '.' && c != '#'; }

std::optional<Rgba8> parse_colour(std::string_view s) {
  if (s.size() != 7 && s.size() != 9) return std::nullopt;
  if (s.front() != '#') return std::nullopt;
  // Alpha starts at 255 and is overwritten only when its two digits are present, so #rrggbb comes
  // out opaque.
  std::array<int, 4> v{0, 0, 0, 255};
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    std::size_t channel = (i - 1) / 2;
    // The first digit of a pair clears the channel and the second shifts it up: the "4d" in
    // #ff4d5e gives 4, then 4 * 16 + 13 = 77.
    if ((i - 1) % 2 == 0) v[channel] = 0;
    v[channel] = v[channel] * 16 + d;
  }
  return Rgba8{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2]),
               static_cast<std::uint8_t>(v[3])};
}

// from_chars stops at the first character it can't use, so the end check is what refuses "12px".
// An empty word, a leading '+' and a value beyond int are refused as well.
std::optional<int> parse_int(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// from_chars also reads "inf" and "nan". The finite check matters because a NaN pivot would pass
// the range comparisons in finish(), all of which are false for NaN.
std::optional<float> parse_float(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Lines of a text with their 1-based numbers; \n, \r\n and a lone \r end a line.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    f(number, text.substr(start, end - start));
    if (end >= text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    // A final line break opens no further line: "a\r\nb\n" gives (1, "a") and (2, "b"), then start
    // reaches 5, the size of the text.
    if (start == text.size()) break;
  }
}

// `color C #rrggbb[aa]`, shared by sprite files and palette files.
void apply_color(const std::vector<std::string_view>& w, Palette& palette, const std::string& file, int line) {
  if (w.size() != 3) throw Fail{file, line, "expected 'color C #rrggbb' (a character and a colour)"};
  if (w[1].size() != 1) {
    throw Fail{file, line, "palette key " + quoted(w[1]) + " must be a single character"};
  }
  unsigned char c = static_cast<unsigned char>(w[1][0]);
  if (c == '.') throw Fail{file, line, "'.' is always transparent and cannot be given a colour"};
  if (!valid_palette_char(c)) {
    throw Fail{file, line, "palette key " + char_text(c) + " must be a printable character other than '.' and '#'"};
  }
  auto colour = parse_colour(w[2]);
  if (!colour) throw Fail{file, line, "expected a colour #rrggbb or #rrggbbaa, got " + quoted(w[2])};
  // The check above has limited c to 33..126, which fits the 128 slots. A key given twice takes
  // the later colour.
  palette[c] = *colour;
}

// Accepts `color` lines only, so one palette file can't pull in another. Failures carry the
// palette's own file name, not that of the sprite file which asked for it.
Palette parse_palette_file(const PaletteText& source) {
  Palette palette;
  for_each_line(source.text, [&](int number, std::string_view raw) {
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') return;
    auto w = words_of(line);
    if (w.empty()) return;
    if (w[0] != "color") {
      throw Fail{source.file, number, "expected 'color C #rrggbb', got " + quoted(line)};
    }
    apply_color(w, palette, source.file, number);
  });
  return palette;
}

// The palette merged last wins key by key; keys it lacks keep the colour they had.
void merge(Palette& into, const Palette& from) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (from[i]) into[i] = from[i];
  }
}

struct Row {
  std::string text;
  // Kept because characters are checked only in finish(), once all palette lines of the sprite are
  // known, and the message must still point at the row.
  int line;
};

using CharGrid = std::vector<std::string>;

// A sprite as it is being read.
struct Pending {
  std::string name;
  int line = 0;
  Palette local;  // `color` and `palette` lines inside the sprite
  std::optional<glm::vec2> pivot;
  // The pivot's range can be checked only when the grid size is known, so its line is kept for the
  // message; slice_line serves the margins in the same way.
  int pivot_line = 0;
  std::optional<std::array<int, 4>> slice;  // left, right, top, bottom
  int slice_line = 0;
  int turn = 0;  // clockwise quarter turns
  bool flip_x = false, flip_y = false;
  // -1 for a sprite with rows of its own, otherwise an index into done_.
  int from = -1;  // index of the copied sprite
  // Begins with one empty frame so that rows may come without a `frame` line. frame_lines holds
  // one entry per frame, so the two must grow together.
  std::vector<std::vector<Row>> frames{1};
  std::vector<int> frame_lines{0};
};

// A finished sprite as character grids, kept so that a later `from` can copy
// it and recolour it with its own palette.
struct Finished {
  std::string name;
  int line;
  // Only the sprite's own colours, including those it took over from its source. The file-level
  // ones are applied again for each copy.
  Palette local;
  std::vector<CharGrid> grids;
  // The pivot, like grids and slice, is stored after flips and turn, so a copy starts from the
  // orientation its source ended in.
  glm::vec2 pivot;
  std::array<int, 4> slice;
};

CharGrid flipped_x(const CharGrid& g) {
  CharGrid out = g;
  // assign() builds a temporary string from the iterator range first, so a row can be reversed
  // from its own iterators.
  for (auto& row : out) row.assign(row.rbegin(), row.rend());
  return out;
}

CharGrid flipped_y(const CharGrid& g) { return CharGrid(g.rbegin(), g.rend()); }

// One quarter turn clockwise: the left column becomes the top row.
CharGrid turned(const CharGrid& g) {
  // Needs at least one row, as the width is taken from the first.
  int h = static_cast<int>(g.size());
  int w = static_cast<int>(g.front().size());
  CharGrid out(static_cast<std::size_t>(w), std::string(static_cast<std::size_t>(h), '.'));
  for (int y = 0; y < h; ++y) {
    // Cell (x, y) moves to row x, column h - 1 - y. In a grid 3 wide and 2 high, the top-left cell
    // lands in row 0, column 1, the top-right corner of the 2 by 3 result.
    for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(x)][static_cast<std::size_t>(h - 1 - y)] = g[y][x];
  }
  return out;
}

// Applies a sprite's flips and then its turn to the grids, the pivot and the
// nine-slice margins, all of which were given for the grid as written.
void transform(std::vector<CharGrid>& grids, glm::vec2& pivot, std::array<int, 4>& s, bool fx, bool fy, int turn) {
  // The first frame's size stands for all of them; finish() has refused sprites whose frames
  // differ.
  float w = static_cast<float>(grids.front().front().size());
  float h = static_cast<float>(grids.front().size());
  if (fx) {
    for (auto& g : grids) g = flipped_x(g);
    // The pivot is a point on the grid lines, not a pixel index, so it mirrors as w - x and not w
    // - 1 - x: the left edge 0 becomes the right edge w.
    pivot.x = w - pivot.x;
    std::swap(s[0], s[1]);
  }
  if (fy) {
    for (auto& g : grids) g = flipped_y(g);
    pivot.y = h - pivot.y;
    std::swap(s[2], s[3]);
  }
  for (int i = 0; i < turn; ++i) {
    for (auto& g : grids) g = turned(g);
    // In a 16x8 grid the pivot (4, 2) becomes (8 - 2, 4) = (6, 4) in the 8x16 result.
    pivot = {h - pivot.y, pivot.x};
    // The old bottom margin becomes the left one, top becomes right, left becomes top and right
    // becomes bottom. The braces build a full array first, so no margin is overwritten before it
    // is read.
    s = {s[3], s[2], s[0], s[1]};
    // The next turn works on the turned grid, whose height is the old width.
    std::swap(w, h);
  }
}

// Holds the state of one text and serves a single run(), which moves the result out at its end.
class Parser {
 public:
  // The lookup is kept by reference and must outlive the Parser; parse() keeps to this by using
  // the Parser as a temporary in one statement.
  Parser(std::string file, const PaletteLookup& palettes) : file_(std::move(file)), palettes_(palettes) {}

  std::vector<SpriteDef> run(std::string_view text) {
    for_each_line(text, [&](int number, std::string_view raw) { line(number, raw); });
    // The last sprite has no `sprite` line after it to close it.
    finish();
    return std::move(out_);
  }

 private:
  [[noreturn]] void fail(int line, std::string message) const { throw Fail{file_, line, std::move(message)}; }

  // Directive words are tried before grid rows, so a one-word row that happens to spell "turn" or
  // "from" is taken as that directive.
  void line(int number, std::string_view raw) {
    std::string_view text = trim(raw);
    if (text.empty() || text.front() == '#') return;
    auto w = words_of(text);
    if (w.empty()) return;
    const std::string_view key = w[0];
    // A row may carry a trailing "# comment"; a second word makes a directive.
    bool has_space = w.size() > 1;
    if (key == "palette") return palette(w, number);
    // Colours before the first sprite belong to the whole file, later ones to the open sprite.
    // From the first `sprite` line on some sprite is open, so file_palette_ no longer changes once
    // sprites are being finished.
    if (key == "color") return apply_color(w, current_ ? current_->local : file_palette_, file_, number);
    if (key == "sprite") return sprite(w, number);
    bool sprite_key = key == "pivot" || key == "slice" || key == "frame" || key == "from" || key == "turn" ||
                      key == "flip";
    if (sprite_key && !current_) fail(number, "'" + std::string(key) + "' belongs inside a sprite (start one with 'sprite NAME')");
    if (key == "pivot") return pivot(w, number);
    if (key == "slice") return slice(w, number);
    if (key == "frame") return frame(w, number);
    if (key == "from") return from(w, number);
    if (key == "turn") return turn(w, number);
    if (key == "flip") return flip(w, number);
    // No directive has matched, so a single word is a grid row, while several words are a misspelt
    // directive or a row with spaces in it.
    if (has_space) {
      fail(number, "unknown directive " + quoted(key) +
                       " (expected palette, color, sprite, pivot, slice, frame, from, turn or flip; grid rows "
                       "have no spaces, use '.' for transparent)");
    }
    if (!current_) fail(number, "grid row outside a sprite (start one with 'sprite NAME')");
    row(key, number);
  }

  void palette(const std::vector<std::string_view>& w, int number) {
    if (w.size() != 2) fail(number, "expected 'palette NAME'");
    if (!valid_name(w[1])) fail(number, "palette name " + quoted(w[1]) + " may hold only letters, digits, '_' and '-'");
    std::string name(w[1]);
    auto cached = loaded_.find(name);
    // Sprites that name the same palette share one parsed copy within this text.
    if (cached == loaded_.end()) {
      // Calling an empty std::function would throw, so a missing lookup, the default of parse(),
      // counts as "no such palette".
      std::optional<PaletteText> source = palettes_ ? palettes_(name) : std::nullopt;
      if (!source) fail(number, "no palette " + quoted(name) + " (looked for palettes/" + name + ".palette)");
      cached = loaded_.emplace(name, parse_palette_file(*source)).first;
    }
    // Merged where the line stands: a `color` line after it overrides the palette's key, one
    // before it is overridden.
    merge(current_ ? current_->local : file_palette_, cached->second);
  }

  void sprite(const std::vector<std::string_view>& w, int number) {
    if (w.size() != 2) fail(number, "expected 'sprite NAME'");
    if (!valid_name(w[1])) fail(number, "sprite name " + quoted(w[1]) + " may hold only letters, digits, '_' and '-'");
    // The previous sprite must reach done_ before the search below, or two neighbours with the
    // same name would both be accepted.
    finish();
    for (const auto& done : done_) {
      if (done.name == w[1]) fail(number, "sprite " + quoted(w[1]) + " is already defined at line " + std::to_string(done.line));
    }
    current_.emplace();
    current_->name = std::string(w[1]);
    current_->line = number;
  }

  void pivot(const std::vector<std::string_view>& w, int number) {
    if (w.size() != 3) fail(number, "expected 'pivot X Y' (pixels from the top-left corner)");
    auto x = parse_float(w[1]);
    auto y = parse_float(w[2]);
    if (!x || !y) fail(number, "expected two numbers after 'pivot', got " + quoted(w[1]) + " and " + quoted(w[2]));
    // A second `pivot` line replaces the first. The range check waits for finish(), since the rows
    // may still follow.
    current_->pivot = glm::vec2{*x, *y};
    current_->pivot_line = number;
  }

  void slice(const std::vector<std::string_view>& w, int number) {
    if (w.size() != 2 && w.size() != 5) fail(number, "expected 'slice N' or 'slice LEFT RIGHT TOP BOTTOM'");
    std::array<int, 4> s{};
    for (std::size_t i = 0; i < 4; ++i) {
      // With a single number the same word is read four times: "slice 3" gives 3, 3, 3, 3.
      std::string_view word = w.size() == 2 ? w[1] : w[i + 1];
      auto v = parse_int(word);
      if (!v || *v < 0) fail(number, "slice margins are whole pixels >= 0, got " + quoted(word));
      s[i] = *v;
    }
    current_->slice = s;
    current_->slice_line = number;
  }

  void frame(const std::vector<std::string_view>& w, int number) {
    if (w.size() > 2) fail(number, "expected 'frame' or 'frame N'");
    if (current_->from >= 0) fail(number, "a copied sprite takes its frames from the sprite it copies");
    auto& frames = current_->frames;
    // A `frame` line before any row names the frame that already exists instead of adding one, so
    // "frame", rows, "frame", rows gives two frames and not three.
    bool first_unused = frames.size() == 1 && frames.back().empty();
    if (!first_unused) {
      if (frames.back().empty()) fail(number, "frame " + std::to_string(frames.size() - 1) + " has no rows");
      if (static_cast<int>(frames.size()) >= SpriteSheet::kMaxFrames) {
        fail(number, "more than " + std::to_string(SpriteSheet::kMaxFrames) + " frames in one sprite");
      }
      frames.emplace_back();
      current_->frame_lines.push_back(number);
    } else {
      current_->frame_lines.back() = number;
    }
    if (w.size() == 2) {
      auto n = parse_int(w[1]);
      // The frame just opened is the last one, so its index is the size minus one. A written
      // number is compared with it and doesn't choose a position.
      int expected = static_cast<int>(frames.size()) - 1;
      if (!n) fail(number, "expected a frame number after 'frame', got " + quoted(w[1]));
      if (*n != expected) {
        fail(number, "this is frame " + std::to_string(expected) + " of " + quoted(current_->name) + ", not frame " +
                         std::to_string(*n));
      }
    }
  }

  void from(const std::vector<std::string_view>& w, int number) {
    if (w.size() != 2) fail(number, "expected 'from NAME'");
    if (!current_->frames.front().empty() || current_->frames.size() > 1) {
      fail(number, "'from' must come before any rows: a copied sprite has no rows of its own");
    }
    if (current_->from >= 0) fail(number, "only one 'from' per sprite");
    // done_ holds only sprites closed before this one, so a sprite can't copy itself or a later
    // one, and chains of copies can't form a loop.
    for (std::size_t i = 0; i < done_.size(); ++i) {
      if (done_[i].name == w[1]) {
        current_->from = static_cast<int>(i);
        return;
      }
    }
    fail(number, "no sprite " + quoted(w[1]) + " earlier in this file to copy");
  }

  void turn(const std::vector<std::string_view>& w, int number) {
    auto v = w.size() == 2 ? parse_int(w[1]) : std::nullopt;
    if (!v || (*v != 0 && *v != 90 && *v != 180 && *v != 270)) {
      fail(number, "expected 'turn 90', 'turn 180' or 'turn 270' (degrees clockwise)");
    }
    // Assigned, not added: of two `turn` lines the last one counts, and "turn 0" cancels an
    // earlier turn.
    current_->turn = *v / 90;
  }

  void flip(const std::vector<std::string_view>& w, int number) {
    // Sets the flag rather than toggling it, so two "flip x" lines mirror once.
    if (w.size() != 2 || (w[1] != "x" && w[1] != "y")) fail(number, "expected 'flip x' (mirror left-right) or 'flip y'");
    (w[1] == "x" ? current_->flip_x : current_->flip_y) = true;
  }

  void row(std::string_view text, int number) {
    if (current_->from >= 0) {
      fail(number, "sprite " + quoted(current_->name) + " copies " + quoted(done_[static_cast<std::size_t>(current_->from)].name) +
                       " and cannot have rows of its own");
    }
    auto& frame = current_->frames.back();
    // Width is counted in bytes, so a character outside ASCII counts more than once; finish()
    // refuses such bytes in any case.
    if (static_cast<int>(text.size()) > SpriteSheet::kMaxSide) {
      fail(number, "row is " + std::to_string(text.size()) + " pixels wide, more than " +
                       std::to_string(SpriteSheet::kMaxSide));
    }
    if (static_cast<int>(frame.size()) >= SpriteSheet::kMaxSide) {
      fail(number, "more than " + std::to_string(SpriteSheet::kMaxSide) + " rows in one frame");
    }
    // Keeps a frame rectangular. Whether frames agree with each other is checked in finish().
    if (!frame.empty() && frame.front().text.size() != text.size()) {
      fail(number, "row is " + std::to_string(text.size()) + " pixels wide, expected " +
                       std::to_string(frame.front().text.size()) + " like line " + std::to_string(frame.front().line));
    }
    frame.push_back(Row{std::string(text), number});
  }

  // Turns the sprite being read into character grids and decoded frames.
  void finish() {
    // Nothing is open at the first `sprite` line, nor at the end of a text without sprites.
    if (!current_) return;
    Pending p = std::move(*current_);
    current_.reset();

    Palette palette = file_palette_;
    std::vector<CharGrid> grids;
    glm::vec2 pivot{0.0f};
    std::array<int, 4> slice{};
    bool have_pivot = false;
    if (p.from >= 0) {
      const Finished& src = done_[static_cast<std::size_t>(p.from)];
      Palette local = src.local;
      merge(local, p.local);
      // Colours are layered from weakest to strongest: file, source, then this sprite. The merged
      // set goes back into p.local so that a copy of this copy inherits it too.
      p.local = local;
      merge(palette, p.local);
      grids = src.grids;
      pivot = src.pivot;
      slice = src.slice;
      have_pivot = true;
    } else {
      // frame() opens no further frame while the last one is empty, so only the last can be
      // without rows.
      if (p.frames.back().empty()) {
        if (p.frames.size() == 1) fail(p.line, "sprite " + quoted(p.name) + " has no rows");
        fail(p.frame_lines.back(), "frame " + std::to_string(p.frames.size() - 1) + " of " + quoted(p.name) + " has no rows");
      }
      const auto& first = p.frames.front();
      for (std::size_t f = 1; f < p.frames.size(); ++f) {
        const auto& rows = p.frames[f];
        if (rows.front().text.size() != first.front().text.size() || rows.size() != first.size()) {
          fail(rows.front().line, "frame " + std::to_string(f) + " of " + quoted(p.name) + " is " + size_text(rows) +
                                      ", expected " + size_text(first) + " like frame 0");
        }
      }
      merge(palette, p.local);
      for (const auto& rows : p.frames) {
        CharGrid grid;
        for (const auto& r : rows) {
          for (std::size_t x = 0; x < r.text.size(); ++x) {
            unsigned char c = static_cast<unsigned char>(r.text[x]);
            if (c == '.') continue;
            // The range test must come first, because the palette has 128 slots and c may be as
            // high as 255.
            if (c >= 128 || !palette[c]) {
              fail(r.line, char_text(c) + " in column " + std::to_string(x + 1) + " is not in the palette of " +
                               quoted(p.name));
            }
          }
          grid.push_back(r.text);
        }
        grids.push_back(std::move(grid));
      }
    }
    // An inherited pivot was checked along with its source, so the test below looks only at one
    // given in this sprite; margins are handled alike.
    if (p.pivot) {
      pivot = *p.pivot;
      have_pivot = true;
    }
    if (p.slice) slice = *p.slice;

    int w = static_cast<int>(grids.front().front().size());
    int h = static_cast<int>(grids.front().size());
    // An explicit pivot or margins refer to the grid as written; check them
    // there, before the grid is turned.
    if (p.pivot && (pivot.x < 0 || pivot.y < 0 || pivot.x > static_cast<float>(w) || pivot.y > static_cast<float>(h))) {
      fail(p.pivot_line, "pivot lies outside the " + std::to_string(w) + "x" + std::to_string(h) + " grid of " +
                             quoted(p.name) + " (expected 0..width and 0..height)");
    }
    if (p.slice && (slice[0] + slice[1] > w || slice[2] + slice[3] > h)) {
      fail(p.slice_line, "slice margins exceed the " + std::to_string(w) + "x" + std::to_string(h) + " grid of " +
                             quoted(p.name) + " (left + right <= width, top + bottom <= height)");
    }
    // Odd sizes give half pixels: a 5x4 grid gets (2.5, 2).
    if (!have_pivot) pivot = {static_cast<float>(w) / 2, static_cast<float>(h) / 2};
    // Runs after the default pivot is set, so that it turns along with the grid: (2.5, 2) in 5x4
    // becomes (4 - 2, 2.5) = (2, 2.5) in 4x5, still the centre.
    transform(grids, pivot, slice, p.flip_x, p.flip_y, p.turn);

    SpriteDef def;
    def.name = p.name;
    def.file = file_;
    def.line = p.line;
    def.pivot = pivot;
    def.slice_left = slice[0];
    def.slice_right = slice[1];
    def.slice_top = slice[2];
    def.slice_bottom = slice[3];
    for (const auto& grid : grids) {
      SpriteImage image;
      image.height = static_cast<int>(grid.size());
      image.width = static_cast<int>(grid.front().size());
      image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
      for (const auto& r : grid) {
        for (char ch : r) {
          unsigned char c = static_cast<unsigned char>(ch);
          // Each key other than '.' has a colour here. A sprite's own rows were checked above, and
          // a copy's palette holds at least the keys its source had, with file_palette_ unchanged
          // since.
          image.pixels.push_back(c == '.' ? Rgba8{} : *palette[c]);
        }
      }
      def.frames.push_back(std::move(image));
    }
    out_.push_back(std::move(def));
    // Comes after the decoding loop because it moves the grids that the loop reads.
    done_.push_back(Finished{p.name, p.line, p.local, std::move(grids), pivot, slice});
  }

  // Needs at least one row; the callers have already refused empty frames.
  static std::string size_text(const std::vector<Row>& rows) {
    return std::to_string(rows.front().text.size()) + "x" + std::to_string(rows.size());
  }

  std::string file_;
  const PaletteLookup& palettes_;
  Palette file_palette_;
  std::map<std::string, Palette> loaded_;
  std::optional<Pending> current_;
  std::vector<Finished> done_;
  std::vector<SpriteDef> out_;
};

std::optional<std::string> read_file(const std::string& path) {
  // Binary mode leaves line ends as they are in the file, which for_each_line copes with.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  // For an empty file this sets the fail bit on `buffer`, not on `in`, so the result is an empty
  // string and not nullopt.
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
}

}  // namespace

SpriteSheet SpriteSheet::parse(std::string_view text, std::string file, const PaletteLookup& palettes) {
  SpriteSheet sheet;
  // Copied here because the next step moves the name into the Parser.
  sheet.file_ = file;
  try {
    sheet.sprites_ = Parser(std::move(file), palettes).run(text);
  } catch (const Fail& f) {
    // Parsing ends at the first Fail, so the list holds one issue. Other exceptions, for example
    // from the lookup, pass through unchanged.
    throw SpriteError({SpriteIssue{f.file, f.line, f.message}});
  }
  return sheet;
}

SpriteSheet SpriteSheet::load(const std::string& path, const PaletteLookup& palettes) {
  auto text = read_file(path);
  if (!text) throw SpriteError({SpriteIssue{path, 0, "cannot read the file"}});
  return parse(*text, path, palettes);
}

// The pointer leads into sprites_, so it holds only until that list changes or the sheet goes
// away. Names within a parsed sheet are unique.
const SpriteDef* SpriteSheet::find(std::string_view name) const {
  for (const auto& s : sprites_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

PaletteLookup palette_folder(std::string dir) {
  // Held by shared_ptr so that copies of the returned function share one cache. std::less<> lets
  // find() take a string_view without building a string.
  auto cache = std::make_shared<std::map<std::string, std::optional<PaletteText>, std::less<>>>();
  return [dir = std::move(dir), cache](std::string_view name) -> std::optional<PaletteText> {
    auto it = cache->find(name);
    if (it == cache->end()) {
      // NOTE: the parser has already refused names with path characters, so
      // a palette line cannot reach outside this folder.
      std::string path = dir + "/" + std::string(name) + ".palette";
      auto text = read_file(path);
      // A file that can't be read is cached as nullopt too, so one that appears later is not
      // noticed by this lookup.
      std::optional<PaletteText> entry;
      if (text) entry = PaletteText{path, std::move(*text)};
      it = cache->emplace(std::string(name), std::move(entry)).first;
    }
    return it->second;
  };
}

}  // namespace kv
