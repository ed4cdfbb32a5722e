#pragma once
// The HTTP side of korvane-server: cpp-httplib set up for many short
// keep-alive clients, the form decoding, the per-address rate limit, and
// one log line per refused request.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "backend_service.h"
#include "form.h"

namespace httplib {
class Server;
}

namespace kv::backend {

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8787;                  // 0 picks a free port
  std::string cert_file, key_file;  // both set: HTTPS
  // Each open keep-alive connection holds a worker, so the pool must be far
  // larger than the connections a busy moment keeps idle.
  std::size_t threads = 512;
  std::size_t max_body_bytes = 16 * 1024;
  std::chrono::milliseconds read_timeout{5000};
  std::chrono::milliseconds write_timeout{5000};
  int keep_alive_seconds = 5;
  std::size_t keep_alive_max_requests = 1000;
  double rate_per_second = 50;  // per address; 0 switches the limit off
  double rate_burst = 200;
  FormLimits limits;
};

class RateLimiter {
 public:
  RateLimiter(double per_second, double burst) : per_second_(per_second), burst_(burst) {}
  // False when `address` has used up its allowance; `first_refusal` tells
  // whether this starts a new run of refusals (the one worth a log line).
  bool allow(const std::string& address, std::int64_t now_ms, bool* first_refusal);

 private:
  struct Bucket {
    double tokens;
    std::int64_t at_ms;
    bool refusing;
  };
  double per_second_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::int64_t last_sweep_ms_ = 0;
};

class HttpFrontEnd {
 public:
  HttpFrontEnd(BackendService& service, HttpOptions options, Logger log);
  ~HttpFrontEnd();
  HttpFrontEnd(const HttpFrontEnd&) = delete;
  HttpFrontEnd& operator=(const HttpFrontEnd&) = delete;

  // Binds the socket; false (and a log line) when that fails.
  bool bind();
  int port() const { return port_; }
  bool https() const;
  // Serves until stop().
  void run();
  void stop();

 private:
  void configure();

  BackendService& service_;
  HttpOptions options_;
  Logger log_;
  std::unique_ptr<httplib::Server> server_;
  RateLimiter limiter_;
  int port_ = 0;
};

}  // namespace kv::backend
