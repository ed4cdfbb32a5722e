/*
 * Stands in for the network in tests. Post records a request, Reply or Fail queues an answer for
 * it, and the next poll calls its callback. Requests are never removed, so tests can count and
 * inspect them after they are finished or cancelled.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendTransport.h"
#include "engine/world.h"

// A scripted backend: records every request and answers only when a test
// says so, in the frame's poll like the real transport.
class FakeBackend : public BackendTransport {
 public:
  // A request is open while neither `cancelled` nor `finished` is set.
  struct Request {
    RequestId id = 0;
    std::string url;
    Fields fields;
    Callback done;
    bool cancelled = false;
    bool finished = false;

    // The part after the last slash. Without a slash, npos + 1 wraps to 0 and the whole url is
    // returned.
    std::string Script() const { return url.substr(url.rfind('/') + 1); }
    std::optional<std::string> Field(const std::string& name) const {
      for (const auto& [k, v] : fields)
        if (k == name) return v;
      return std::nullopt;
    }
  };

  RequestId Post(const std::string& url, const Fields& fields, Callback done) override {
    auto r = std::make_unique<Request>();
    r->id = next_++;
    r->url = url;
    r->fields = fields;
    r->done = std::move(done);
    // Held by pointer, so a Request* given to a test stays valid when the vector grows.
    requests.push_back(std::move(r));
    return requests.back()->id;
  }

  bool Cancel(RequestId id) override {
    for (auto& r : requests)
      if (r->id == id && !r->finished && !r->cancelled) {
        r->cancelled = true;
        return true;
      }
    return false;
  }

  void poll(kv::World&) override {
    std::vector<std::pair<Request*, Answer>> due;
    // Callbacks may lead to new answers being queued; these go into the emptied due_ and wait for
    // the next frame.
    due.swap(due_);
    for (auto& [r, a] : due)
      if (!r->cancelled && !r->finished) {
        // Set before the callback, so code running inside it no longer finds this request open.
        r->finished = true;
        r->done(a);
      }
  }

  // The oldest open request to a script, or null.
  Request* Pending(const std::string& script) {
    for (auto& r : requests)
      if (!r->finished && !r->cancelled && r->Script() == script) return r.get();
    return nullptr;
  }
  // Counts finished and cancelled requests too.
  int Count(const std::string& script) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const auto& r) { return r->Script() == script; }));
  }
  int OpenCount() const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [](const auto& r) { return !r->finished && !r->cancelled; }));
  }

  // Queues the answer of the oldest open request to the script for the next
  // frame; fails the test when there is none.
  Request* Reply(const std::string& script, const std::string& text) { return Queue(script, Answer{true, text, {}}); }
  Request* Fail(const std::string& script, const std::string& error = "Couldn't connect to server") {
    return Queue(script, Answer{false, {}, error});
  }

  std::vector<std::unique_ptr<Request>> requests;

 private:
  Request* Queue(const std::string& script, Answer a) {
    Request* r = Pending(script);
    EXPECT_NE(r, nullptr) << "no open request to " << script;
    // The request stays open until poll, so a second Reply before the next frame would pick the
    // same one.
    if (r != nullptr) due_.emplace_back(r, std::move(a));
    return r;
  }
  RequestId next_ = 1;
  std::vector<std::pair<Request*, Answer>> due_;
};

inline FakeBackend& InstallFakeBackend(kv::World& world) {
  return static_cast<FakeBackend&>(BackendTransport::Install(world, std::make_unique<FakeBackend>()));
}
