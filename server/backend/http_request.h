#pragma once
// HTTP/1.x requests as the front end reads them off a connection: the head
// (request line and headers) parsed from a buffer that may hold only part of
// it, or several requests one after another, and the answers written back.
// No sockets here, so the tests and the fuzz target drive it directly.
#include <cstddef>
#include <string>
#include <string_view>

#include "form.h"

namespace kv::backend {

struct HttpHead {
  std::string method;
  std::string path;  // the target without its query
  int minor_version = 1;
  bool keep_alive = true;
  bool expect_continue = false;
  std::size_t content_length = 0;  // none given: an empty body
  std::string content_type;
  std::size_t head_bytes = 0;  // where the body starts
};

enum class HeadStatus { incomplete, complete, refused };

struct HeadResult {
  HeadStatus status = HeadStatus::incomplete;
  int http_status = 0;  // for refused: the answer to give before closing
  std::string why;      // for refused: one line for the log
};

// Parses the head at the start of `data`. Incomplete while the blank line
// has not arrived and `max_head_bytes` is not passed. A body may not be
// chunked (the game always sends a length) and may not pass `max_body_bytes`.
HeadResult parse_head(std::string_view data, std::size_t max_head_bytes, std::size_t max_body_bytes,
                      HttpHead& head);

// The form of a request body: multipart form data when the type says so,
// URL-encoded otherwise (an empty body is an empty form).
std::optional<Form> parse_body(std::string_view content_type, std::string_view body, const FormLimits& limits,
                               std::string* error);

// One complete answer with its length, ready to be written.
void append_answer(std::string& out, int status, std::string_view content_type, std::string_view body,
                   bool keep_alive, bool allow_post = false);

const char* reason_phrase(int status);

}  // namespace kv::backend
