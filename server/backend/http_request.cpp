/*
 * Turns the bytes of a connection into request heads and forms, and writes the answers. parse_head
 * waits for the blank line that ends a head, checks the request line and then each header, and
 * reports where the body starts and how long it is. With those two numbers the body can be cut out
 * and given to parse_body, which splits multipart data itself and hands other types to
 * parse_urlencoded. Nothing is kept between calls, so a head that comes in pieces is searched
 * again from its start each time.
 */
#include "http_request.h"

#include <charconv>

namespace kv::backend {

namespace {

// ASCII letters only and independent of the locale; other bytes, those above 0x7F included, come
// back unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The result is a view into the same bytes, so it is valid only as long as they are.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_token_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

HeadResult refuse(int status, std::string why) { return {HeadStatus::refused, status, std::move(why)}; }

// Calls `each` with every comma-separated token of a header value.
template <typename F>
void for_each_token(std::string_view value, F each) {
  // An empty value makes no call. "a,,b" gives an empty token in the middle, while "a," stops
  // after "a".
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    each(trim(value.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace

// `head` is untouched until the blank line is found, and may be half filled after a later refusal;
// use it only when the status is complete.
HeadResult parse_head(std::string_view data, std::size_t max_head_bytes, std::size_t max_body_bytes,
                      HttpHead& head) {
  // Blank lines before a request are allowed (some clients send one after a body).
  std::size_t start = 0;
  while (start + 1 < data.size() && data[start] == '\r' && data[start + 1] == '\n') start += 2;
  // The search begins after the skipped blank lines, as two of them in a row would otherwise pass
  // for the end of a head.
  const std::size_t end = data.find("\r\n\r\n", start);
  if (end == std::string_view::npos) {
    // A head already over the limit cannot become acceptable, so it is refused now instead of
    // letting the buffer grow. With a limit of 8192, 8192 unfinished bytes still wait and 8193 are
    // refused.
    if (data.size() - start > max_head_bytes) return refuse(431, "request head too large");
    return {};
  }
  if (end + 4 - start > max_head_bytes) return refuse(431, "request head too large");
  head = HttpHead{};
  // Counted from the start of `data`, skipped blank lines included: one leading CRLF and a head of
  // 40 bytes give 42.
  head.head_bytes = end + 4;
  std::string_view rest = data.substr(start, end + 2 - start);  // every line ends with CRLF

  const std::size_t line_end = rest.find("\r\n");
  const std::string_view line = rest.substr(0, line_end);
  rest.remove_prefix(line_end + 2);
  const std::size_t sp1 = line.find(' ');
  // A missing first space carries npos over to `sp2`, so the test below covers both. Exactly two
  // spaces are accepted; a doubled one is malformed.
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
    return refuse(400, "malformed request line");
  }
  const std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (method.empty()) return refuse(400, "malformed request line");
  for (char c : method) {
    if (!is_token_char(c)) return refuse(400, "malformed request line");
  }
  if (target.empty()) return refuse(400, "malformed request line");
  // Bytes from 0x80 up are let through here, unlike in the method, where is_token_char refuses
  // them.
  for (char c : target) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return refuse(400, "malformed request target");
  }
  if (version == "HTTP/1.1") {
    head.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    head.minor_version = 0;
  } else {
    return refuse(505, "unsupported HTTP version");
  }
  head.method = std::string(method);
  // The absolute form names this server; only its path counts.
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() > scheme.size() && iequals(target.substr(0, scheme.size()), scheme)) {
      const std::size_t slash = target.find('/', scheme.size());
      target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
  }
  head.path = std::string(target.substr(0, target.find('?')));

  // HTTP/1.1 keeps the connection unless told otherwise, HTTP/1.0 only when asked. `close` is held
  // apart so that it wins over keep-alive whichever comes first.
  bool keep_alive = head.minor_version == 1, close = false;
  bool have_length = false;
  while (!rest.empty()) {
    const std::size_t e = rest.find("\r\n");
    const std::string_view h = rest.substr(0, e);
    rest.remove_prefix(e + 2);
    // `h` has at least one character, because an empty line would have ended the head earlier;
    // front() relies on that.
    if (h.front() == ' ' || h.front() == '\t') return refuse(400, "folded header line");
    const std::size_t colon = h.find(':');
    if (colon == std::string_view::npos || colon == 0) return refuse(400, "malformed header line");
    const std::string_view name = h.substr(0, colon);
    // This also refuses a space before the colon, as in "Content-Length : 5".
    for (char c : name) {
      if (!is_token_char(c)) return refuse(400, "malformed header name");
    }
    const std::string_view value = trim(h.substr(colon + 1));
    // Lines are split at CRLF only, so a lone CR or LF would still be inside the value; it is
    // refused here.
    for (char c : value) {
      const auto u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t') || u == 0x7F) return refuse(400, "control character in a header");
    }
    if (iequals(name, "Content-Length")) {
      std::size_t n = 0;
      // from_chars takes no sign or blanks for an unsigned number and reports overflow in `ec`.
      // The check of `ptr` refuses leftovers such as "12a" or "10, 10".
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (value.empty() || ec != std::errc() || ptr != value.data() + value.size()) {
        return refuse(400, "bad Content-Length");
      }
      // A repeated header with the same number is accepted; only a different number is a conflict.
      if (have_length && n != head.content_length) return refuse(400, "conflicting Content-Length");
      have_length = true;
      head.content_length = n;
    } else if (iequals(name, "Transfer-Encoding")) {
      // The game sends every body with its length; a chunked one (and the
      // smuggling that mixes the two) is refused.
      return refuse(411, "Transfer-Encoding refused; send Content-Length");
    } else if (iequals(name, "Connection")) {
      for_each_token(value, [&](std::string_view t) {
        if (iequals(t, "close")) close = true;
        if (iequals(t, "keep-alive")) keep_alive = true;
      });
    } else if (iequals(name, "Expect")) {
      if (iequals(value, "100-continue")) head.expect_continue = true;
    } else if (iequals(name, "Content-Type")) {
      head.content_type = std::string(value);
    }
  }
  head.keep_alive = keep_alive && !close;
  // Checked after the last header, so a malformed header is answered with 400 even when the length
  // is too large as well.
  if (head.content_length > max_body_bytes) return refuse(413, "body too large");
  return {HeadStatus::complete, 0, {}};
}

namespace {

// The value of parameter `key` in "type; key=value; ..." (quotes removed).
std::string_view parameter(std::string_view header, std::string_view key) {
  // Starting at the first semicolon leaves the type itself out. The first matching key wins, and a
  // missing key gives the same empty view as an empty value.
  std::size_t at = header.find(';');
  while (at != std::string_view::npos) {
    std::string_view rest = header.substr(at + 1);
    const std::size_t next = rest.find(';');
    std::string_view item = trim(rest.substr(0, next));
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && iequals(trim(item.substr(0, eq)), key)) {
      std::string_view v = trim(item.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
    // `next` counts from `rest`, which begins at `at` + 1. In "x; a=1; b=2" the first semicolon is
    // at 1 and `next` is 4, so `at` moves to 6.
    at = next == std::string_view::npos ? next : at + 1 + next;
  }
  return {};
}

// Walks from boundary to boundary, with `at` on a delimiter at the top of each round. The form is
// returned only at the closing "--"; text before the first boundary or after the closing one is
// ignored.
std::optional<Form> parse_multipart(std::string_view boundary, std::string_view body, const FormLimits& limits,
                                    std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Form> {
    if (error) *error = why;
    return std::nullopt;
  };
  // 70 characters is the longest boundary the multipart standard allows. A Content-Type without a
  // boundary arrives here as an empty one.
  if (boundary.empty() || boundary.size() > 70) return fail("bad multipart boundary");
  const std::string delimiter = "--" + std::string(boundary);
  std::size_t at = body.find(delimiter);
  if (at == std::string_view::npos) return fail("multipart body without its boundary");
  Form form;
  for (;;) {
    at += delimiter.size();
    // The delimiter was found in `body`, so `at` is at most its size and substr cannot throw; a
    // body cut off here matches neither test.
    if (body.substr(at, 2) == "--") return form;
    if (body.substr(at, 2) != "\r\n") return fail("malformed multipart body");
    at += 2;
    const std::size_t headers_end = body.find("\r\n\r\n", at);
    if (headers_end == std::string_view::npos) return fail("malformed multipart body");
    std::string_view name;
    for (std::string_view headers = body.substr(at, headers_end + 2 - at); !headers.empty();) {
      const std::size_t e = headers.find("\r\n");
      const std::string_view h = headers.substr(0, e);
      headers.remove_prefix(e + 2);
      const std::size_t colon = h.find(':');
      if (colon != std::string_view::npos && iequals(trim(h.substr(0, colon)), "Content-Disposition")) {
        const std::string_view v = h.substr(colon + 1);
        name = parameter(v, "name");  // matched whole, so "filename" is not taken for it
      }
    }
    const std::size_t content = headers_end + 4;
    // The CRLF before a delimiter belongs to the delimiter, not to the value, so a value may
    // itself contain line breaks.
    const std::size_t next = body.find("\r\n" + delimiter, content);
    if (next == std::string_view::npos) return fail("unterminated multipart body");
    const std::string_view value = body.substr(content, next - content);
    if (name.empty() || name.size() > limits.max_name_bytes) return fail("bad or overlong field name");
    if (value.size() > limits.max_value_bytes) return fail("bad or overlong field value");
    if (form.size() >= limits.max_fields) return fail("too many fields");
    if (!form.add(std::string(name), std::string(value))) return fail("duplicate field");
    // Skips only the CRLF, leaving `at` on the delimiter as the next round expects.
    at = next + 2;
  }
}

}  // namespace

std::optional<Form> parse_body(std::string_view content_type, std::string_view body, const FormLimits& limits,
                               std::string* error) {
  // The type is compared without its parameters, but parse_multipart needs the boundary among
  // them, so that is read from the whole header.
  const std::string_view type = trim(content_type.substr(0, content_type.find(';')));
  if (iequals(type, "multipart/form-data")) {
    return parse_multipart(parameter(content_type, "boundary"), body, limits, error);
  }
  return parse_urlencoded(body, limits, error);
}

const char* reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

// Adds to `out` without clearing it, so several answers can queue in one buffer. `keep_alive` only
// chooses the header; closing the connection is left to the caller.
void append_answer(std::string& out, int status, std::string_view content_type, std::string_view body,
                   bool keep_alive, bool allow_post) {
  out += "HTTP/1.1 ";
  out += std::to_string(status);
  out += ' ';
  out += reason_phrase(status);
  out += "\r\nContent-Type: ";
  out += content_type;
  out += "\r\nContent-Length: ";
  out += std::to_string(body.size());
  if (allow_post) out += "\r\nAllow: POST";
  out += keep_alive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
  out += body;
}

}  // namespace kv::backend
