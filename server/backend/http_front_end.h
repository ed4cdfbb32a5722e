#pragma once
// The HTTP side of korvane-server: a few epoll event loops (one per core by
// default) that read requests, answer what the boards know from memory at
// once, and hand the rest to a small pool of workers that may wait on the
// database. A connection costs a buffer, not a thread, so idle or slow
// clients hold no worker; each request must arrive whole within the read
// timeout, and each address may keep only so many connections.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backend_service.h"
#include "form.h"

namespace kv::backend {

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8787;                  // 0 picks a free port
  std::string cert_file, key_file;  // both set: HTTPS
  std::size_t threads = 0;          // event loops; 0: one per core
  std::size_t workers = 8;          // requests that wait on the database
  std::size_t max_body_bytes = 16 * 1024;
  std::size_t max_head_bytes = 8 * 1024;
  // From the first byte of a request (or from the connect) to its last.
  std::chrono::milliseconds read_timeout{5000};
  // From an answer being ready to its last byte being taken by the client.
  std::chrono::milliseconds write_timeout{5000};
  int keep_alive_seconds = 5;
  std::size_t keep_alive_max_requests = 1000;
  std::size_t max_connections = 10000;
  std::size_t max_connections_per_address = 256;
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

  struct Loop;
  struct Connection;
  class Workers;

 private:
  // Counts a new connection from `peer`; false when over a limit.
  bool admit(const std::string& peer);
  void release(const std::string& peer);

  BackendService& service_;
  HttpOptions options_;
  Logger log_;
  RateLimiter limiter_;
  void* tls_ = nullptr;  // SSL_CTX
  std::vector<int> listeners_;  // one per loop, sharing the port
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> outstanding_{0};  // requests the database will answer
  std::mutex run_mutex_;
  std::vector<std::unique_ptr<Loop>> loops_;

  // Open connections, in total and per client address.
  std::atomic<std::size_t> connections_{0};
  std::mutex addresses_mutex_;
  std::unordered_map<std::string, std::size_t> per_address_;
};

}  // namespace kv::backend
