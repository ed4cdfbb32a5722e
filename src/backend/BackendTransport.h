#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/http_client.h"
#include "engine/world.h"

// How the backend classes reach the game's server: form POSTs whose outcome
// arrives later on the main thread. The world's HTTP transport is installed on
// first use; tests install a scripted one instead.
class BackendTransport : public kv::Service {
 public:
  using RequestId = std::uint64_t;
  using Fields = std::vector<std::pair<std::string, std::string>>;

  struct Answer {
    bool ok = false;
    std::string text;   // the answer body when ok
    std::string error;  // the transport's (or the server's) error text otherwise
  };
  using Callback = std::function<void(const Answer&)>;

  // Returns at once; `done` runs exactly once in a later frame unless the
  // request is cancelled first. Ids are never zero.
  virtual RequestId Post(const std::string& url, const Fields& fields, Callback done) = 0;
  // False when the request is unknown or already finished.
  virtual bool Cancel(RequestId id) = 0;
  // False when no request ever gets an answer (a run given no backend).
  virtual bool Answers() const { return true; }

  static BackendTransport& Of(kv::World& world);
  // Gives the world another transport (tests, tools); only before the first
  // request, since a transport in use is never replaced.
  static BackendTransport& Install(kv::World& world, std::unique_ptr<BackendTransport> transport);
};

// The real transport: libcurl multi, polled once per frame by the world.
class HttpBackendTransport : public BackendTransport {
 public:
  HttpBackendTransport();
  RequestId Post(const std::string& url, const Fields& fields, Callback done) override;
  bool Cancel(RequestId id) override;
  void poll(kv::World&) override;
  std::size_t pending() const { return client_.pending(); }

 private:
  kv::HttpClient client_;
};

// The transport of a run given no backend: nothing is sent and no answer
// ever comes, so the game stays offline without retrying or logging.
class NoBackendTransport : public BackendTransport {
 public:
  RequestId Post(const std::string& url, const Fields& fields, Callback done) override;
  bool Cancel(RequestId id) override;
  bool Answers() const override { return false; }
  std::size_t posted() const { return posted_; }

 private:
  RequestId next_ = 0;
  std::size_t posted_ = 0;
};
