// kv::HttpClient against a local cpp-httplib server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "closed_port.h"
#include "engine/http_client.h"

using kv::HttpClient;
using kv::HttpResult;
using kv::HttpResultCode;
using ::testing::HasSubstr;

namespace {

// Runs a real server on the loopback address in its own thread, while the client and its callbacks
// stay on the test's thread. The callbacks can therefore write to local variables without locks.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Sends back the content type and raw body, so a test can compare exactly what went over the
      // wire.
      res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
    });
    server_.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    server_.Post("/big", [](const httplib::Request&, httplib::Response& res) {
      // 10000 bytes lie between the two size limits used below, 1000 and 20000.
      res.set_content(std::string(10000, 'x'), "text/plain");
    });
    server_.Post("/down", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content("down for maintenance", "text/plain");
    });
    // Binding before the thread starts means the port is known by the time a test builds its first
    // URL.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    // Must come before the join, since the thread stays in listen_after_bind() until the server is
    // stopped.
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Polls like the game's frame loop until `done` or a generous deadline.
  void poll_until(HttpClient& client, const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    // Running out of time is not reported here, so callers check their own condition afterwards.
    // The steady clock keeps changes to the system time from moving the deadline.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
      client.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(HttpClientTest, PostsOrderedFieldsAndRunsCallbacksInPoll) {
  HttpClient client;
  std::vector<std::string> answers;
  bool chained = false;
  // The values cover a space, an ampersand, a two-byte UTF-8 letter and an empty string.
  const auto id = client.post_form(url("/echo"), {{"tag", "a b&c"}, {"name", "J\xC3\xBCrgen"}, {"empty", ""}},
                                   [&](HttpClient::RequestId, const HttpResult& r) {
                                     // A failure here leaves only the callback, so the chain never
                                     // completes and the poll loop runs to its deadline.
                                     ASSERT_TRUE(r.ok()) << r.error;
                                     EXPECT_EQ(r.status, 200);
                                     answers.push_back(r.body);
                                     // A completion may start the next step of a chain.
                                     client.post_form(url("/echo"), {}, [&](auto, const HttpResult& r2) {
                                       chained = r2.ok();
                                       answers.push_back(r2.body);
                                     });
                                   });
  EXPECT_GT(id, 0u);
  EXPECT_TRUE(answers.empty());  // nothing runs before poll()
  poll_until(client, [&] { return chained; });
  ASSERT_EQ(answers.size(), 2u);
  // Fields keep the order given. The space becomes %20 rather than a plus sign, the ampersand %26,
  // the UTF-8 letter one escape per byte, and the empty value keeps its name and equals sign.
  EXPECT_EQ(answers[0], "application/x-www-form-urlencoded\ntag=a%20b%26c&name=J%C3%BCrgen&empty=");
  // With no fields, the request still carries the form content type, followed by an empty body.
  EXPECT_EQ(answers[1], "application/x-www-form-urlencoded\n");
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, ReportsHttpStatusAndTransportErrors) {
  HttpClient client;
  // Each callback has a slot of its own, so the order in which the requests finish does not
  // matter.
  std::vector<HttpResult> results(3);
  int done = 0;
  client.post_form(url("/down"), {}, [&](auto, const HttpResult& r) { results[0] = r, ++done; });
  // A port where nothing listens makes the connection fail; 0 means that none was found.
  const int closed_port = kv::backend::test::closed_port();
  ASSERT_NE(closed_port, 0);
  client.post_form("http://127.0.0.1:" + std::to_string(closed_port) + "/x.php", {},
                   [&](auto, const HttpResult& r) { results[1] = r, ++done; });
  // A scheme the client does not accept is reported through the callback, like a failed
  // connection.
  client.post_form("ftp://127.0.0.1/x", {}, [&](auto, const HttpResult& r) { results[2] = r, ++done; });
  poll_until(client, [&] { return done == 3; });
  ASSERT_EQ(done, 3) << results[0].error << "|" << results[1].error << "|" << results[2].error;
  EXPECT_EQ(results[0].code, HttpResultCode::http_status);
  EXPECT_EQ(results[0].status, 503);
  // An error status still delivers the server's body, unlike a transport error, where the reason
  // is in the error text.
  EXPECT_EQ(results[0].body, "down for maintenance");
  EXPECT_EQ(results[1].code, HttpResultCode::transport_error);
  // The first letter is left out so that both "Connect" and "connect" match.
  EXPECT_THAT(results[1].error, HasSubstr("onnect"));  // libcurl's own words
  EXPECT_EQ(results[2].code, HttpResultCode::transport_error);
  EXPECT_FALSE(results[2].error.empty());
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  HttpClient client;
  bool called = false, other = false;
  const auto slow = client.post_form(url("/slow"), {}, [&](auto, const HttpResult&) { called = true; });
  client.post_form(url("/echo"), {}, [&](auto, const HttpResult&) { other = true; });
  // One poll before cancelling gives the slow request a chance to be under way.
  client.poll();
  EXPECT_TRUE(client.cancel(slow));
  // Cancelling works once per request; a repeated or unknown id returns false.
  EXPECT_FALSE(client.cancel(slow));
  EXPECT_FALSE(client.cancel(12345));
  poll_until(client, [&] { return other; });
  EXPECT_TRUE(other);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  client.poll();
  EXPECT_FALSE(called);
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, TimeoutAndAnswerSizeLimit) {
  HttpClient client;
  // This is the client-wide limit. The last request below raises it for itself to 20000, so the
  // same 10000-byte answer is refused once and accepted once.
  client.set_max_answer_bytes(1000);
  HttpResult timed_out, too_big, fits;
  int done = 0;
  // The server waits 1500 ms, well past the 200 ms allowed here.
  client.post_form(url("/slow"), {}, [&](auto, const HttpResult& r) { timed_out = r, ++done; },
                   {std::chrono::milliseconds(200), 0});
  client.post_form(url("/big"), {}, [&](auto, const HttpResult& r) { too_big = r, ++done; });
  client.post_form(url("/big"), {}, [&](auto, const HttpResult& r) { fits = r, ++done; },
                   {std::chrono::milliseconds(0), 20000});
  poll_until(client, [&] { return done == 3; });
  ASSERT_EQ(done, 3);
  EXPECT_EQ(timed_out.code, HttpResultCode::transport_error);
  EXPECT_THAT(timed_out.error, HasSubstr("timed out"));
  EXPECT_EQ(too_big.code, HttpResultCode::transport_error);
  // The message gives the limit in force, not the size of the answer.
  EXPECT_EQ(too_big.error, "answer larger than 1000 bytes");
  EXPECT_TRUE(fits.ok());
  EXPECT_EQ(fits.body.size(), 10000u);
}

}  // namespace
