#pragma once
// Asynchronous form POSTs for the game's backend requests. A request returns
// its id at once; poll(), called once per frame on the main thread, moves the
// transfers on and runs the completions there. Depends on no other engine file.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

enum class HttpResultCode {
  ok,               // an answer with a 2xx status
  transport_error,  // no answer: `error` holds libcurl's text (refused, timed out, too large, ...)
  http_status,      // an answer with another status; `status` and `body` hold it
};

struct HttpResult {
  HttpResultCode code = HttpResultCode::transport_error;
  long status = 0;    // the HTTP status when there was an answer
  std::string error;  // empty unless code is transport_error
  std::string body;   // the answer text (also on http_status)

  bool ok() const { return code == HttpResultCode::ok; }
};

struct HttpRequestOptions {
  // Zero: the client's default (none unless set: libcurl's own limits apply).
  std::chrono::milliseconds timeout{0};
  // Zero: the client's default.
  std::size_t max_answer_bytes = 0;
};

class HttpClient {
 public:
  using RequestId = std::uint64_t;
  using Fields = std::vector<std::pair<std::string, std::string>>;
  using Callback = std::function<void(RequestId, const HttpResult&)>;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void set_default_timeout(std::chrono::milliseconds timeout) { default_timeout_ = timeout; }
  void set_max_answer_bytes(std::size_t bytes) { max_answer_bytes_ = bytes; }

  // POSTs the fields, URL-encoded in the given order with a fixed length, to
  // `url` (http or https only). Never blocks; `done` runs later inside poll(),
  // exactly once, unless the request is cancelled first. A URL that cannot
  // be used still gets its transport error through poll().
  RequestId post_form(const std::string& url, const Fields& fields, Callback done, HttpRequestOptions options = {});

  // Drops the request; its callback will not run. False if it is unknown or
  // already completed.
  bool cancel(RequestId id);

  // Runs the transfers as far as they go without waiting, then the callbacks
  // of those that finished. Callbacks may post and cancel requests.
  void poll();

  std::size_t pending() const;

  static std::string encode_form(const Fields& fields);

 private:
  struct Request;
  void finish(Request& r, int curl_code, std::vector<std::pair<Callback, std::pair<RequestId, HttpResult>>>& out);

  void* multi_ = nullptr;
  RequestId next_id_ = 1;
  std::vector<std::unique_ptr<Request>> requests_;
  std::chrono::milliseconds default_timeout_{0};
  std::size_t max_answer_bytes_ = 1 << 20;
};

}  // namespace kv
