/*
 * Runs form POSTs on one libcurl multi handle without blocking the caller. post_form builds a
 * Request, hands its easy handle to the multi handle and keeps the Request in requests_. Each
 * poll() advances the transfers, turns finished ones into results through finish(), erases them,
 * and calls the callbacks last. A request that failed during setup stays in the same list and is
 * reported the same way, so callers have one path for errors.
 */
#include "engine/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace kv {

// One transfer with everything libcurl points into while it runs: header list, error buffer and
// answer body. It is held by unique_ptr, so its address stays fixed when requests_ grows or
// shrinks.
struct HttpClient::Request {
  RequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  Callback done;
  std::string body;
  std::size_t max_bytes = 0;
  bool too_large = false;
  // True while the easy handle belongs to the multi handle; it must be removed from there before
  // the Request is destroyed.
  bool started = false;
  std::string setup_error;  // set when the transfer could not even start
  char error[CURL_ERROR_SIZE] = {};

  // The easy handle goes first because it still refers to the header list.
  ~Request() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<Request*>(self);
    const std::size_t n = size * count;
    // The limit is checked before appending, so body never exceeds max_bytes; an answer of exactly
    // max_bytes is accepted.
    if (r->body.size() + n > r->max_bytes) {
      r->too_large = true;
      return 0;  // makes libcurl stop the transfer
    }
    r->body.append(data, n);
    return n;
  }
};

namespace {

// Global setup runs once per process, however many clients are created.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpClient::HttpClient() {
  global_init();
  multi_ = curl_multi_init();
}

// Handles leave the multi handle before they are cleaned up, and the multi handle goes last.
// Callbacks of pending requests do not run.
HttpClient::~HttpClient() {
  for (auto& r : requests_) {
    if (r->started) curl_multi_remove_handle(static_cast<CURLM*>(multi_), r->easy);
  }
  requests_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::string HttpClient::encode_form(const Fields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out.push_back('&');
    for (const std::string* part : {&name, &value}) {
      // Unsigned, so bytes above 127 give valid indexes into hex. A space (0x20) becomes %20, and
      // & (0x26) becomes %26.
      for (unsigned char c : *part) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
          out.push_back(static_cast<char>(c));
        } else {
          out.push_back('%');
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        }
      }
      if (part == &name) out.push_back('=');
    }
  }
  return out;
}

HttpClient::RequestId HttpClient::post_form(const std::string& url, const Fields& fields, Callback done,
                                            HttpRequestOptions options) {
  auto r = std::make_unique<Request>();
  r->id = next_id_++;
  r->done = std::move(done);
  // A zero option falls back to the client's setting.
  r->max_bytes = options.max_answer_bytes ? options.max_answer_bytes : max_answer_bytes_;
  const auto timeout = options.timeout.count() ? options.timeout : default_timeout_;
  const std::string payload = encode_form(fields);

  r->easy = curl_easy_init();
  if (!r->easy) {
    r->setup_error = "cannot create a transfer";
  } else {
    CURL* e = r->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which uses it to know how many bytes to copy.
    // The copy is needed because payload ends with this function.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, payload.c_str());
    // The body goes out with its length at once; no 100-continue round trip.
    r->headers = curl_slist_append(r->headers, "Expect:");
    r->headers = curl_slist_append(r->headers, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Request::write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->error);
    // Lets poll() get from a finished easy handle back to its Request.
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    if (timeout.count() > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) == CURLM_OK) {
      r->started = true;
    } else {
      r->setup_error = "cannot start the transfer";
    }
  }
  const RequestId id = r->id;
  requests_.push_back(std::move(r));
  return id;
}

// A request whose callback is waiting in the current poll() batch has already left the list, so
// cancelling it returns false and the callback still runs.
bool HttpClient::cancel(RequestId id) {
  auto it = std::find_if(requests_.begin(), requests_.end(), [&](const auto& r) { return r->id == id; });
  if (it == requests_.end()) return false;
  if ((*it)->started) curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
  requests_.erase(it);
  return true;
}

std::size_t HttpClient::pending() const { return requests_.size(); }

// Setup errors come first, since such a request has no meaningful curl code. The size check
// precedes the curl code because stopping in write() would otherwise show up as a plain write
// error.
void HttpClient::finish(Request& r, int curl_code,
                        std::vector<std::pair<Callback, std::pair<RequestId, HttpResult>>>& out) {
  HttpResult result;
  if (!r.setup_error.empty()) {
    result.error = r.setup_error;
  } else if (r.too_large) {
    result.error = "answer larger than " + std::to_string(r.max_bytes) + " bytes";
  } else if (curl_code != CURLE_OK) {
    // The error buffer is more specific, but libcurl may leave it empty.
    result.error = r.error[0] ? r.error : curl_easy_strerror(static_cast<CURLcode>(curl_code));
  } else {
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &result.status);
    result.body = std::move(r.body);
    result.code = result.status >= 200 && result.status < 300 ? HttpResultCode::ok : HttpResultCode::http_status;
  }
  out.emplace_back(std::move(r.done), std::make_pair(r.id, std::move(result)));
}

void HttpClient::poll() {
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);

  std::vector<std::pair<Callback, std::pair<RequestId, HttpResult>>> completed;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Request* r = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
    // Read before the handle is removed, since removal invalidates msg.
    const int code = msg->data.result;
    curl_multi_remove_handle(multi, msg->easy_handle);
    r->started = false;
    finish(*r, code, completed);
    requests_.erase(std::find_if(requests_.begin(), requests_.end(), [&](const auto& p) { return p.get() == r; }));
  }
  // Requests that never started report their error on the first poll.
  for (auto it = requests_.begin(); it != requests_.end();) {
    if (!(*it)->started) {
      // CURLE_OK is only a filler here; setup_error decides the result.
      finish(**it, CURLE_OK, completed);
      it = requests_.erase(it);
    } else {
      ++it;
    }
  }
  // The bookkeeping is done before any callback runs, so a callback can
  // post or cancel freely.
  for (auto& [done, result] : completed) {
    if (done) done(result.first, result.second);
  }
}

}  // namespace kv
