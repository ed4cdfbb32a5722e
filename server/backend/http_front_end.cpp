/*
 * Serves the backend's scripts over HTTP or HTTPS and turns away whatever should not reach
 * BackendService. A request first passes the rate limiter, then a POST to a known script has its
 * body decoded into a Form and handed to the service, whose answer is sent back. Other requests
 * end in a short "ERROR" body with a fitting status. The constructor installs all handlers; after
 * that bind must succeed before run, and stop makes run return.
 */
#include "http_front_end.h"

#include <httplib.h>

#include <unordered_set>

namespace kv::backend {

namespace {

// The steady clock ignores changes to the wall clock, and the limiter needs only differences
// between readings.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void answer(httplib::Response& res, int status, const std::string& body,
            const char* type = "text/plain; charset=utf-8") {
  res.status = status;
  res.set_content(body, type);
}

// Paths and methods come from the client: one log line must stay one line.
std::string printable(const std::string& text) {
  std::string out;
  // Control bytes become '?', while bytes from 0x80 up pass unchanged. The cut at 120 bytes bounds
  // the length of a log entry.
  for (char c : text.substr(0, 120)) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  if (text.size() > 120) out += "...";
  return out;
}

}  // namespace

// A token bucket per address: it starts full, refills with time and pays one token per accepted
// request. With 50 per second and a burst of 200, an idle client may send 200 requests at once,
// and 100 ms later has 5 more.
bool RateLimiter::allow(const std::string& address, std::int64_t now, bool* first_refusal) {
  if (first_refusal) *first_refusal = false;
  if (per_second_ <= 0) return true;
  std::lock_guard lock(mutex_);
  // The sweep runs at most about once a minute and keeps the map from holding every address ever
  // seen. A dropped address simply starts again with a full bucket.
  if (now - last_sweep_ms_ > 60000) {
    // Buckets that have refilled completely carry no information.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double tokens = it->second.tokens + static_cast<double>(now - it->second.at_ms) * per_second_ / 1000.0;
      it = tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    last_sweep_ms_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now, false});
  Bucket& b = it->second;
  if (!fresh) {
    // The time is credited even if the request is then refused, so fractions add up: 0.4 tokens
    // become 0.9 after 10 ms at 50 per second, and 1.4 after 10 ms more, which is enough.
    b.tokens = std::min(burst_, b.tokens + static_cast<double>(now - b.at_ms) * per_second_ / 1000.0);
    b.at_ms = now;
  }
  if (b.tokens < 1) {
    // Only the change from accepting to refusing is reported; the next accepted request clears the
    // flag.
    if (!b.refusing && first_refusal) *first_refusal = true;
    b.refusing = true;
    return false;
  }
  b.tokens -= 1;
  b.refusing = false;
  return true;
}

namespace {

// Applies the same limits and messages as parse_urlencoded, but takes part contents as they are,
// without percent decoding. `error` must not be null here.
std::optional<Form> form_from_multipart(const httplib::Request& req, const FormLimits& limits, std::string* error) {
  Form form;
  for (const auto& [name, part] : req.files) {
    if (name.empty() || name.size() > limits.max_name_bytes) {
      *error = "bad or overlong field name";
      return std::nullopt;
    }
    if (part.content.size() > limits.max_value_bytes) {
      *error = "bad or overlong field value";
      return std::nullopt;
    }
    if (form.size() >= limits.max_fields) {
      *error = "too many fields";
      return std::nullopt;
    }
    if (!form.add(name, part.content)) {
      *error = "duplicate field";
      return std::nullopt;
    }
  }
  return form;
}

}  // namespace

// limiter_ reads the member options_, not the moved-from parameter, which works because options_
// is declared before it.
HttpFrontEnd::HttpFrontEnd(BackendService& service, HttpOptions options, Logger log)
    : service_(service),
      options_(std::move(options)),
      log_(std::move(log)),
      limiter_(options_.rate_per_second, options_.rate_burst) {
  if (!options_.cert_file.empty() && !options_.key_file.empty()) {
    server_ = std::make_unique<httplib::SSLServer>(options_.cert_file.c_str(), options_.key_file.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  configure();
}

// Defined here because the header only forward-declares httplib::Server, and unique_ptr needs the
// complete type to delete it.
HttpFrontEnd::~HttpFrontEnd() = default;

bool HttpFrontEnd::https() const { return !options_.cert_file.empty() && !options_.key_file.empty(); }

void HttpFrontEnd::configure() {
  auto& s = *server_;
  const std::size_t threads = std::max<std::size_t>(options_.threads, 2);
  // The server takes ownership of the pool that this factory returns.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  s.set_tcp_nodelay(true);
  s.set_keep_alive_max_count(options_.keep_alive_max_requests);
  s.set_keep_alive_timeout(std::max(1, options_.keep_alive_seconds));
  s.set_read_timeout(options_.read_timeout);
  s.set_write_timeout(options_.write_timeout);
  s.set_payload_max_length(options_.max_body_bytes);

  // Runs before routing, so requests with a wrong method or an unknown path also use up tokens.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    bool first = false;
    if (!limiter_.allow(req.remote_addr, now_ms(), &first)) {
      if (first) log_("rate limit reached by " + req.remote_addr);
      answer(res, 429, "ERROR");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // Matches a single path segment, so "/a/b.php" does not get here. The captured name holds only
  // letters, digits, underscores and the ".php" ending, and can be logged without printable.
  s.Post(R"(/([A-Za-z0-9_]+\.php))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string script = req.matches[1];
    if (!BackendService::is_script(script)) {
      log_("unknown script " + script + " from " + req.remote_addr);
      answer(res, 404, "ERROR");
      return;
    }
    std::string error;
    std::optional<Form> form = req.is_multipart_form_data() ? form_from_multipart(req, options_.limits, &error)
                                                            : parse_urlencoded(req.body, options_.limits, &error);
    if (!form) {
      log_("bad request to " + script + " from " + req.remote_addr + ": " + error);
      answer(res, 400, "ERROR");
      return;
    }
    Answer a = service_.handle(script, *form);
    answer(res, a.status, a.body, a.content_type.c_str());
  });

  auto wrong_method = [this](const httplib::Request& req, httplib::Response& res) {
    log_("method " + printable(req.method) + " refused for " + printable(req.path) + " from " + req.remote_addr);
    res.set_header("Allow", "POST");
    answer(res, 405, "ERROR");
  };
  const std::string any = R"([\s\S]*)";  // paths may hold decoded line breaks
  s.Get(any, wrong_method);
  s.Put(any, wrong_method);
  s.Patch(any, wrong_method);
  s.Delete(any, wrong_method);
  s.Options(any, wrong_method);

  // Errors that cpp-httplib answers itself (unknown paths, oversized or
  // unreadable bodies) come here with no body yet; ours already have one.
  s.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request& req,
                                                                   httplib::Response& res) {
    // A body means that one of our handlers has already answered and logged; leave that response
    // as it is.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    log_("HTTP " + std::to_string(res.status) + " for " + printable(req.method) + " " + printable(req.path) +
         " from " + req.remote_addr);
    res.set_content("ERROR", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }));
  s.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown exception";
    // Rethrowing is the way to read the message out of an exception_ptr. The message goes to the
    // log, while the client sees only "ERROR".
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log_("error serving " + printable(req.path) + ": " + what);
    answer(res, 500, "ERROR");
  });
}

// port_ is set only on success; with port 0 it receives the port that the system chose.
bool HttpFrontEnd::bind() {
  if (!server_->is_valid()) {
    log_("cannot load the certificate or key");
    return false;
  }
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.host);
    if (port_ <= 0) {
      log_("cannot listen on " + options_.host);
      return false;
    }
    return true;
  }
  if (!server_->bind_to_port(options_.host, options_.port)) {
    log_("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    return false;
  }
  port_ = options_.port;
  return true;
}

// Blocks the calling thread until stop is called from another one or the server ends by itself.
void HttpFrontEnd::run() { server_->listen_after_bind(); }

void HttpFrontEnd::stop() { server_->stop(); }

}  // namespace kv::backend
