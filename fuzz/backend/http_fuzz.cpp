// Feeds arbitrary bytes to the HTTP request reader as they might arrive on a
// connection: the head, and when it is whole, the form of the body after
// it. Anything may be refused, but nothing may crash, a refusal always says
// why, and a whole head never claims more than it was given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http_request.h"

using namespace kv::backend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Every prefix as a slow client would send it, in a few cuts.
  for (std::size_t cut : {size / 3, size / 2, size}) {
    HttpHead head;
    const HeadResult r = parse_head(input.substr(0, cut), 8192, 16384, head);
    if (r.status == HeadStatus::refused && (r.why.empty() || r.http_status < 400)) std::abort();
    if (r.status != HeadStatus::complete) continue;
    if (head.head_bytes > cut || head.content_length > 16384) std::abort();
    const std::string_view body = input.substr(head.head_bytes, head.content_length);
    std::string error;
    if (!parse_body(head.content_type, body, FormLimits{}, &error) && error.empty()) std::abort();
    std::string out;
    append_answer(out, 200, "text/plain", body, head.keep_alive);
    if (out.size() < body.size()) std::abort();
  }
  return 0;
}
