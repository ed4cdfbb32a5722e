/*
 * Gives a world its one request transport and turns HTTP results into the plain answers callers
 * see. Of creates the HTTP transport when none exists, so Install must come before the first Of. A
 * posted form goes to the client, and its outcome arrives during a later poll. The offline variant
 * counts posts and drops their callbacks.
 */
#include "backend/BackendTransport.h"

#include <stdexcept>
#include <string>

BackendTransport& BackendTransport::Of(kv::World& world) {
  if (auto* transport = world.service<BackendTransport>()) return *transport;
  return world.add_service<BackendTransport>(std::make_unique<HttpBackendTransport>());
}

BackendTransport& BackendTransport::Install(kv::World& world, std::unique_ptr<BackendTransport> transport) {
  // A world polls its services by pointer, so one in use cannot be replaced.
  if (world.service<BackendTransport>() != nullptr)
    throw std::logic_error("BackendTransport::Install: the world has a transport already");
  return world.add_service<BackendTransport>(std::move(transport));
}

HttpBackendTransport::HttpBackendTransport() = default;

BackendTransport::RequestId HttpBackendTransport::Post(const std::string& url, const Fields& fields, Callback done) {
  return client_.post_form(url, fields, [done = std::move(done)](kv::HttpClient::RequestId, const kv::HttpResult& r) {
    Answer answer;
    switch (r.code) {
      case kv::HttpResultCode::ok:
        answer.ok = true;
        answer.text = r.body;
        break;
      case kv::HttpResultCode::transport_error:
        answer.error = r.error;
        break;
      case kv::HttpResultCode::http_status:
        // The server's own error: its status and the start of its answer.
        answer.error = "HTTP " + std::to_string(r.status);
        // At most 200 characters of the body are kept, so a long error page does not fill the log;
        // status 500 with body "down" gives "HTTP 500: down".
        if (!r.body.empty()) answer.error += ": " + r.body.substr(0, 200);
        break;
    }
    done(answer);
  });
}

bool HttpBackendTransport::Cancel(RequestId id) { return client_.cancel(id); }

void HttpBackendTransport::poll(kv::World&) { client_.poll(); }

BackendTransport::RequestId NoBackendTransport::Post(const std::string&, const Fields&, Callback) {
  ++posted_;
  // Counting up before returning makes the first id 1, since 0 means no request.
  return ++next_;
}

bool NoBackendTransport::Cancel(RequestId) { return false; }
