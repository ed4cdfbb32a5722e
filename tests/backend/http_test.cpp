// korvane-server over HTTP: the request handling around the scripts, its
// limits and its resistance to idle and slow clients, and the program itself.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "backend_service.h"
#include "engine/http_client.h"
#include "http_front_end.h"
#include "test_database.h"

using namespace kv::backend;
using ::testing::HasSubstr;

namespace {

class HttpTest : public ::testing::Test {
 protected:
  // Called by each test rather than from SetUp(), because limits and timeouts must be set before
  // the front end is built. Host and port are overwritten, so whatever a test puts there has no
  // effect.
  void start(HttpOptions options = {}) {
    pool_ = std::make_shared<DatabasePool>(db_.address(), 4);
    kv::NameRules rules;
    ASSERT_TRUE(rules.load_offensive_words(std::string(KORVANE_DATA_DIR) + "/offensive_words.txt"));
    service_ = std::make_unique<BackendService>(
        pool_, ServiceConfig{}, rules, [] { return std::int64_t(std::time(nullptr)); }, [this](const std::string& l) {
          std::lock_guard lock(log_mutex_);
          log_.push_back(l);
        });
    service_->start();
    options.host = "127.0.0.1";
    // Port 0 lets the system choose a free port; front_->port() tells which one after bind().
    options.port = 0;
    front_ = std::make_unique<HttpFrontEnd>(*service_, options, [this](const std::string& l) {
      std::lock_guard lock(log_mutex_);
      log_.push_back(l);
    });
    // Binding has to succeed before the thread runs the server and before the client asks for the
    // port.
    ASSERT_TRUE(front_->bind());
    thread_ = std::thread([this] { front_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", front_->port());
  }
  void TearDown() override {
    // A failed ASSERT in start() leaves only that function, so front_ may be null and thread_ not
    // started. stop() comes before join() because run() has to return for the thread to end.
    if (front_) front_->stop();
    if (thread_.joinable()) thread_.join();
  }
  httplib::Result post(const std::string& path, const std::string& body) {
    return client_->Post(path.c_str(), body, "application/x-www-form-urlencoded");
  }
  // Counts rows through the pool, past the HTTP layer, so it neither uses up a rate allowance nor
  // adds to the request log.
  std::int64_t players() {
    std::int64_t n = 0;
    pool_->transact(false, [&](Transaction& tx) { n = tx.exec("SELECT COUNT(*) FROM players")[0].integer(0); });
    return n;
  }
  // Returns a copy made under the lock, so a test can walk through it while the server still logs.
  std::vector<std::string> log() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }

  // A raw connection, for clients that misbehave on purpose. Loopback takes
  // any 127.x.y.z, so tests can play several client addresses.
  int connect_raw(const char* from = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << from;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(front_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  // Reads until the answer's body ("ERROR", "OK" ...) has arrived or the peer closes.
  static std::string read_some(int fd, int timeout_ms) {
    std::string data;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, timeout_ms) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
      if (data.find("\r\n\r\n") != std::string::npos) break;
    }
    return data;
  }

  // Reads until `count` whole answers have arrived, the peer closes or the
  // time is up; each as status and body.
  static std::vector<std::pair<int, std::string>> read_answers(int fd, std::size_t count, int timeout_ms,
                                                               bool* closed = nullptr) {
    std::vector<std::pair<int, std::string>> answers;
    std::string data;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    if (closed) *closed = false;
    while (answers.size() < count) {
      const auto head_end = data.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const auto cl = data.find("Content-Length: ");
        const std::size_t length = cl < head_end ? std::stoul(data.substr(cl + 16)) : 0;
        if (data.size() >= head_end + 4 + length) {
          answers.emplace_back(std::stoi(data.substr(9, 3)), data.substr(head_end + 4, length));
          data.erase(0, head_end + 4 + length);
          continue;
        }
      }
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      pollfd p{fd, POLLIN, 0};
      if (left < 0 || ::poll(&p, 1, left) <= 0) break;
      char buf[4096];
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      data.append(buf, static_cast<std::size_t>(n));
    }
    return answers;
  }
  static void send_all(int fd, const std::string& data) {
    ASSERT_EQ(::send(fd, data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size()));
  }
  // True when the server has hung up (or reset) the connection.
  static bool hung_up(int fd, int timeout_ms) {
    bool closed = false;
    read_answers(fd, 1000, timeout_ms, &closed);
    return closed;
  }

  // Members are destroyed in reverse order, so the front end goes before the service, and the
  // service before the pool and the database.
  kv::backend::test::TestDatabase db_;
  std::shared_ptr<DatabasePool> pool_;
  std::unique_ptr<BackendService> service_;
  std::unique_ptr<HttpFrontEnd> front_;
  std::unique_ptr<httplib::Client> client_;
  std::thread thread_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

TEST_F(HttpTest, ServesScriptsFromUrlEncodedAndMultipartForms) {
  start();
  auto r = post("/u_users.php", "tag=abc&name=Bobby1&ver=1.0&platform=android");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "OK");
  // Empty file name and content type make these parts plain fields, which must reach the script
  // just like URL-encoded ones.
  httplib::MultipartFormDataItems items = {{"tag", "abc", "", ""}, {"tickets", "40", "", ""}};
  r = client_->Post("/u_tickets.php", items);
  ASSERT_TRUE(r);
  // The ticket upload answers with the new-week flag; 0 means there is nothing to tell this
  // player.
  EXPECT_EQ(r->body, "0");
  r = post("/g_topleaderboard.php", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"([["Bobby1",40,true]])");
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  r = post("/g_getname.php", "tag=abc");
  EXPECT_EQ(r->body, "Bobby1");
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(HttpTest, UnknownScriptsAndOtherMethodsAreRefusedWithoutEffect) {
  start();
  EXPECT_EQ(post("/u_nothing.php", "tag=a")->status, 404);
  EXPECT_EQ(post("/u_users.php/x", "tag=a")->status, 404);
  // The path must not be folded into /u_users.php, which would register a player.
  EXPECT_EQ(post("/../u_users.php", "tag=a")->status, 404);
  EXPECT_EQ(client_->Get("/u_users.php?tag=a")->status, 405);
  EXPECT_EQ(client_->Put("/u_users.php", "tag=a", "application/x-www-form-urlencoded")->status, 405);
  EXPECT_EQ(client_->Delete("/u_users.php")->status, 405);
  // %0A decodes to a newline. The loop at the end checks that such a path cannot split one log
  // entry into two.
  EXPECT_EQ(client_->Get("/x%0Aforged%20line")->status, 405);
  EXPECT_EQ(players(), 0);
  const auto lines = log();
  // One line for each of the seven requests above; players() does not go through HTTP.
  EXPECT_EQ(lines.size(), 7u);
  for (const auto& l : lines) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
}

TEST_F(HttpTest, BodiesAndFieldsAreBounded) {
  HttpOptions options;
  options.max_body_bytes = 4096;
  start(options);
  // Over 4096 bytes the body itself is too large, hence 413. The 300-character value below fits
  // the body limit but not the field limit, hence 400.
  EXPECT_EQ(post("/u_users.php", "tag=a&ver=" + std::string(5000, 'v'))->status, 413);
  EXPECT_EQ(post("/u_users.php", "tag=a&ver=" + std::string(300, 'v'))->status, 400);
  // A field sent twice is refused rather than letting the first or the last one win.
  EXPECT_EQ(post("/u_users.php", "tag=a&tag=b")->status, 400);
  EXPECT_EQ(post("/u_users.php", "tag=%zz")->status, 400);
  std::string many = "tag=a";
  // 301 fields in all, but only 1995 bytes, so the body limit of 4096 is not what refuses them;
  // otherwise the answer would be 413.
  for (int i = 0; i < 300; ++i) many += "&f" + std::to_string(i) + "=1";
  EXPECT_EQ(post("/u_all.php", many)->status, 400);
  EXPECT_EQ(players(), 0);
}

TEST_F(HttpTest, RateLimitPerAddress) {
  HttpOptions options;
  // Three requests pass on the burst. At 0.5 a second the next one takes two seconds to earn, so
  // three more sent straight away are refused.
  options.rate_per_second = 0.5;
  options.rate_burst = 3;
  start(options);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(post("/g_events.php", "")->status, 200);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(post("/g_events.php", "")->status, 429);
  const auto lines = log();
  // Three refusals leave a single line, so a client that keeps hammering cannot fill the log.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("rate limit") != std::string::npos; }),
            1);
}

TEST_F(HttpTest, AThousandSlowOrIdleClientsDoNotDelayANewRequestFromElsewhere) {
  HttpOptions options;
  options.keep_alive_seconds = 30;
  options.read_timeout = std::chrono::milliseconds(1500);
  options.threads = 2;
  start(options);
  // Ten other addresses, a hundred connections each, three kinds of client:
  // idle after an answer, a head that never ends, a body that never ends.
  const std::string request = "POST /g_events.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
  const std::string slow_head = "POST /u_users.php HTTP/1.1\r\nHost: x\r\n";
  const std::string slow_body = "POST /u_users.php HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\ntag=slow";
  std::vector<int> idle, slow;
  for (int i = 0; i < 1000; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i % 10);
    const int fd = connect_raw(from.c_str());
    if (i % 3 == 0) {
      send_all(fd, request);
      ASSERT_EQ(read_answers(fd, 1, 5000).size(), 1u) << i;
      idle.push_back(fd);
    } else {
      send_all(fd, i % 3 == 1 ? slow_head : slow_body);
      slow.push_back(fd);
    }
  }
  for (int fd : slow) send_all(fd, "x");  // a little more, as a slow client does
  std::chrono::steady_clock::duration slowest{};
  for (int i = 0; i < 5; ++i) {
    const int fd = connect_raw();
    const auto begin = std::chrono::steady_clock::now();
    send_all(fd, request);
    const auto answers = read_answers(fd, 1, 5000);
    slowest = std::max(slowest, std::chrono::steady_clock::now() - begin);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(200, std::string("0|0|0")));
    ::close(fd);
  }
  EXPECT_LT(slowest, std::chrono::milliseconds(100));
  // The unfinished requests are cut off at the read timeout; the idle
  // connections stay for their keep-alive time.
  std::this_thread::sleep_for(std::chrono::milliseconds(1700));
  for (int fd : slow) EXPECT_TRUE(hung_up(fd, 1000));
  for (int fd : idle) EXPECT_FALSE(hung_up(fd, 0));
  for (int fd : idle) ::close(fd);
  for (int fd : slow) ::close(fd);
  EXPECT_EQ(players(), 0);
}

TEST_F(HttpTest, ConnectionsPerAddressAreCapped) {
  HttpOptions options;
  options.max_connections_per_address = 3;
  start(options);
  const std::string request = "POST /g_events.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(connect_raw("127.0.0.2"));
    send_all(held.back(), request);
    EXPECT_EQ(read_answers(held.back(), 1, 2000).size(), 1u);
  }
  const int extra = connect_raw("127.0.0.2");
  ::send(extra, request.data(), request.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(hung_up(extra, 2000));
  ::close(extra);
  const int other = connect_raw("127.0.0.3");
  send_all(other, request);
  EXPECT_EQ(read_answers(other, 1, 2000).size(), 1u);
  ::close(other);
  // A closed connection frees its place.
  ::close(held.back());
  held.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int again = connect_raw("127.0.0.2");
  send_all(again, request);
  EXPECT_EQ(read_answers(again, 1, 2000).size(), 1u);
  ::close(again);
  for (int fd : held) ::close(fd);
}

TEST_F(HttpTest, APostWithoutLengthIsAnEmptyFormAnsweredAtOnce) {
  start();
  const int fd = connect_raw();
  const auto begin = std::chrono::steady_clock::now();
  send_all(fd, "POST /g_events.php HTTP/1.1\r\nHost: x\r\n\r\nPOST /g_getname.php HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto answers = read_answers(fd, 2, 5000);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], std::make_pair(200, std::string("0|0|0")));
  EXPECT_EQ(answers[1], std::make_pair(400, std::string("ERROR")));  // an empty form has no tag
  ::close(fd);
}

TEST_F(HttpTest, PipelinedRequestsAreAnsweredInOrder) {
  start();
  const int fd = connect_raw();
  auto form = [](const std::string& script, const std::string& body, const std::string& extra = "") {
    return "POST /" + script + " HTTP/1.1\r\nHost: x\r\n" + extra +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  };
  // Writes (on a worker) and reads (at once from memory) mixed, in one write.
  send_all(fd, form("u_users.php", "tag=p1&name=Piper1") + form("g_myleaderboard.php", "tag=p1&tickets=0") +
                   form("u_tickets.php", "tag=p1&tickets=70") + form("g_myleaderboard.php", "tag=p1&tickets=0") +
                   form("g_getname.php", "tag=p1", "Connection: close\r\n") + form("g_events.php", ""));
  bool closed = false;
  const auto answers = read_answers(fd, 6, 5000, &closed);
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[0].second, "OK");
  EXPECT_EQ(answers[1].second, "1|0");
  EXPECT_EQ(answers[2].second, "0");
  EXPECT_EQ(answers[3].second, "1|70");
  EXPECT_EQ(answers[4].second, "Piper1");
  EXPECT_TRUE(closed);  // the request after "Connection: close" is not served
  ::close(fd);
}

TEST_F(HttpTest, ARequestThatTakesTooLongToArriveIsCutOff) {
  HttpOptions options;
  options.read_timeout = std::chrono::milliseconds(400);
  start(options);
  // A byte every 100 ms, in the head or in the body: no single read waits
  // long, the whole request does.
  const std::string head = "POST /u_users.php HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n";
  const std::string body = "tag=slowloris&name=Slowly";
  const std::pair<std::string, std::size_t> cases[] = {{head, 20}, {head + body, head.size()}};
  for (const auto& [request, fast] : cases) {
    const int fd = connect_raw();
    send_all(fd, request.substr(0, fast));
    const auto begin = std::chrono::steady_clock::now();
    bool closed = false;
    std::vector<std::pair<int, std::string>> answers;
    for (std::size_t i = fast; i < request.size() && !closed && answers.empty(); ++i) {
      if (::send(fd, &request[i], 1, MSG_NOSIGNAL) < 0) break;
      answers = read_answers(fd, 1, 100, &closed);
    }
    if (!closed) closed = hung_up(fd, 3000);
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1500));
    for (const auto& a : answers) EXPECT_EQ(a.first, 408);
    ::close(fd);
  }
  EXPECT_EQ(players(), 0);
}

TEST_F(HttpTest, TheEngineClientRunsTheStartupChainAgainstTheServer) {
  start();
  kv::HttpClient client;
  const std::string base = "http://127.0.0.1:" + std::to_string(front_->port()) + "/";
  std::vector<std::string> answers;
  bool done = false;
  // Captures by reference, which works because the callbacks run from the poll loop below while
  // this test body is still active.
  auto expect_ok = [&](const kv::HttpResult& r) {
    EXPECT_TRUE(r.ok()) << r.error << " " << r.status;
    answers.push_back(r.body);
  };
  // The chain as the game runs it: register, read the name back, then the rest.
  client.post_form(base + "u_users.php", {{"tag", "dev ice+1&x"}, {"name", "Bobby1"}, {"ver", "1.0"}, {"platform", "android"}},
                   [&](auto, const kv::HttpResult& r) {
                     expect_ok(r);
                     // Sent from inside the first callback: the name can be read back only once
                     // the tag is registered. The tag's space, + and & must survive encoding in
                     // every step, or the later scripts would not find the player.
                     client.post_form(base + "g_getname.php", {{"tag", "dev ice+1&x"}}, [&](auto, const kv::HttpResult& n) {
                       expect_ok(n);
                       client.post_form(base + "g_resets.php", {{"tag", "dev ice+1&x"}},
                                        [&](auto, const kv::HttpResult& g) { expect_ok(g); });
                       client.post_form(base + "g_weeklyreward.php", {{"tag", "dev ice+1&x"}},
                                        [&](auto, const kv::HttpResult& g) {
                                          expect_ok(g);
                                          done = true;
                                        });
                     });
                   });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // done is set by the weekly reward answer alone, so pending() keeps the loop going until the
  // g_resets answer is in as well.
  while ((!done || client.pending()) && std::chrono::steady_clock::now() < end) {
    client.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0], "OK");
  EXPECT_EQ(answers[1], "Bobby1");
  EXPECT_EQ(answers[2], "0");
  EXPECT_EQ(answers[3], "0|0");
  // An error status reaches the game as such.
  kv::HttpResult claim;
  // The chain just showed "0|0", no reward waiting, so the claim is refused with 409.
  client.post_form(base + "u_weeklyreward.php", {{"tag", "dev ice+1&x"}}, [&](auto, const kv::HttpResult& r) { claim = r; });
  while (client.pending() && std::chrono::steady_clock::now() < end) client.poll();
  EXPECT_EQ(claim.code, kv::HttpResultCode::http_status);
  EXPECT_EQ(claim.status, 409);
}

// The program: its refusals, its start line, and a clean stop on SIGTERM.
struct Process {
  pid_t pid = -1;
  // The parent's end of the pipe, open until wait_exit() closes it.
  int err = -1;  // its stderr
  std::string output;

  // Starts the server binary with its stderr on a pipe. There is no destructor, so the caller must
  // end with wait_exit() to collect the child and close the pipe. If the binary cannot be run, the
  // child exits with 127, which none of the tests expects.
  static Process run(std::vector<std::string> args) {
    int pipes[2];
    EXPECT_EQ(::pipe(pipes), 0);
    Process p;
    p.pid = ::fork();
    if (p.pid == 0) {
      ::dup2(pipes[1], 2);
      ::close(pipes[0]);
      // The pointers refer to the strings in args and bin, which stay alive until execv() replaces
      // the process. The list has to end with a null pointer.
      std::vector<char*> argv;
      static std::string bin = KORVANE_SERVER_BIN;
      argv.push_back(bin.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(pipes[1]);
    p.err = pipes[0];
    return p;
  }
  // Reads stderr until `text` shows up or the deadline passes.
  bool wait_for(const std::string& text, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char buf[1024];
    // output is kept between calls, so text that arrived with an earlier read is found at once.
    while (output.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd pfd{err, POLLIN, 0};
      // Waiting in slices of 100 ms lets the loop notice its deadline even when the child stays
      // silent.
      if (::poll(&pfd, 1, 100) > 0) {
        const ssize_t n = ::read(err, buf, sizeof buf);
        // End of file means the child has closed its stderr, usually by exiting; the search below
        // still covers what it wrote before.
        if (n <= 0) break;
        output.append(buf, static_cast<std::size_t>(n));
      }
    }
    return output.find(text) != std::string::npos;
  }
  // Blocks until the child ends, so it must be told to stop or be about to exit by itself. The
  // pipe closes only after that, so the child's last messages do not hit a closed pipe. Death by a
  // signal gives -1, which no exit code can equal.
  int wait_exit() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(ServerProgram, RefusesBadCommandLines) {
  const std::string db = "sqlite:" + (std::filesystem::temp_directory_path() /
                                        ("korvane_cli_test-" + std::to_string(::getpid()) + ".sqlite"))
                                           .string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--listen", "0.0.0.0:0", "--db", db}, "refusing plain HTTP on 0.0.0.0"},
      {{"--listen", "127.0.0.1", "--db", db}, "--listen must be ADDR:PORT"},
      {{"--listen", "127.0.0.1:0", "--db", "mysql://x"}, "--db must be"},
      {{"--bogus"}, "bogus"},
      {{"--listen", "127.0.0.1:0", "--db", db, "--daily-reset", "25:00"}, "--daily-reset"},
      {{"admin", "set-event", "easter", "--db", db}, "easter"},
      {{"admin", "set-ad-options", "1|2|3", "--db", db}, "advert options"},
      {{"--listen", "127.0.0.1:0", "--db", db, "--boards", "redis://user:secret@host:1"}, "--boards must be"},
      {{"--listen", "127.0.0.1:0", "--db", db, "--boards", "redis://127.0.0.1:1"}, "cannot reach Redis"},
  };
  for (const auto& c : cases) {
    Process p = Process::run(c.args);
    EXPECT_TRUE(p.wait_for(c.message)) << p.output;
    EXPECT_EQ(p.wait_exit(), 2) << p.output;
  }
}

TEST(ServerProgram, StartsServesTakesOperatorCommandsAndStopsCleanly) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvane_program_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = "sqlite:" + (dir / "backend.sqlite").string();
  Process server = Process::run({"--listen", "127.0.0.1:0", "--db", db, "--state-poll-ms", "50"});
  ASSERT_TRUE(server.wait_for(" UTC)\n")) << server.output;
  const auto at = server.output.find("listening on http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << server.output;
  const int port = std::stoi(server.output.substr(at + 30));
  httplib::Client client("127.0.0.1", port);

  Process admin = Process::run({"admin", "set-event", "christmas", "--db", db});
  EXPECT_EQ(admin.wait_exit(), 0);
  Process ads = Process::run({"admin", "set-ad-options", "0|1|1|0|30", "--db", db});
  EXPECT_EQ(ads.wait_exit(), 0);
  std::string events, options;
  for (int i = 0; i < 100 && (events != "0|0|1" || options != "0|1|1|0|30"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    events = client.Post("/g_events.php", "", "application/x-www-form-urlencoded")->body;
    options = client.Post("/g_ad.php", "", "application/x-www-form-urlencoded")->body;
  }
  EXPECT_EQ(events, "0|0|1");
  EXPECT_EQ(options, "0|1|1|0|30");
  // The operator's health path lies outside the game's scripts.
  const auto health = client.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_THAT(health->body, HasSubstr(R"("status":"ok")"));
  EXPECT_THAT(health->body, HasSubstr(R"("engine":"sqlite")"));
  EXPECT_EQ(client.Get("/g_events.php")->status, 405);

  ::kill(server.pid, SIGTERM);
  EXPECT_TRUE(server.wait_for("stopped\n")) << server.output;
  EXPECT_EQ(server.wait_exit(), 0);
  EXPECT_THAT(server.output, HasSubstr("stopping on SIGTERM"));
  std::filesystem::remove_all(dir);
}

TEST(ServerProgram, NoAcknowledgedUploadIsLostWhenTheServerIsKilled) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvane_kill_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = "sqlite:" + (dir / "backend.sqlite").string();
  Process server = Process::run({"--listen", "127.0.0.1:0", "--db", db, "--rate-limit", "0", "--max-raise",
                                 "1000000", "--raises-per-minute", "0", "--threads", "2"});
  ASSERT_TRUE(server.wait_for(" UTC)\n")) << server.output;
  const auto at = server.output.find("listening on http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << server.output;
  const int port = std::stoi(server.output.substr(at + 30));

  // Each client raises its own player's total and remembers the last one acknowledged.
  constexpr int clients = 16;
  std::vector<std::int64_t> acknowledged(clients, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      const std::string tag = "tag=kill" + std::to_string(c);
      if (auto r = client.Post("/u_users.php", tag, "application/x-www-form-urlencoded"); !r || r->status != 200) return;
      for (std::int64_t total = 1; !stop; ++total) {
        auto r = client.Post("/u_tickets.php", tag + "&tickets=" + std::to_string(total),
                             "application/x-www-form-urlencoded");
        if (!r) return;
        if (r->status == 200) {
          acknowledged[c] = total;
          ++answered;
        }
      }
    });
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered < 2000 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(answered, 2000);
  ::kill(server.pid, SIGKILL);
  stop = true;
  for (auto& t : threads) t.join();
  server.wait_exit();

  DatabasePool pool(db, 1);
  for (int c = 0; c < clients; ++c) {
    SqlRows rows;
    pool.transact(false, [&](Transaction& tx) {
      rows = tx.exec("SELECT tickets FROM players WHERE tag = $1", {"kill" + std::to_string(c)});
    });
    ASSERT_EQ(rows.size(), 1u) << c;
    EXPECT_GT(acknowledged[c], 0) << c;
    EXPECT_GE(rows[0].integer(0), acknowledged[c]) << c;
    EXPECT_LE(rows[0].integer(0), acknowledged[c] + 1) << c;  // at most the one in flight
  }
  std::filesystem::remove_all(dir);
}

TEST(ServerProgram, ServesHttpsWithACertificateOnAnyAddress) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvane_tls_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  // -nodes leaves the key without a passphrase, so the server can load it unattended. Output is
  // discarded, so a missing openssl shows only in the exit status.
  const std::string make_cert = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " +
                                key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make_cert.c_str()), 0) << "the openssl command is needed to make a test certificate";
  Process server = Process::run({"--listen", "0.0.0.0:0", "--db", "sqlite:" + (dir / "db.sqlite").string(),
                                 "--cert", cert, "--key", key});
  ASSERT_TRUE(server.wait_for(" UTC)\n")) << server.output;
  const auto at = server.output.find("listening on https://0.0.0.0:");
  ASSERT_NE(at, std::string::npos) << server.output;
  const int port = std::stoi(server.output.substr(at + 29));
  httplib::SSLClient client("127.0.0.1", port);
  client.enable_server_certificate_verification(false);  // our own throw-away certificate
  auto r = client.Post("/g_events.php", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "0|0|0");
  ::kill(server.pid, SIGINT);
  // SIGINT has to lead to the same orderly end as SIGTERM in the test above.
  EXPECT_TRUE(server.wait_for("stopped\n")) << server.output;
  EXPECT_EQ(server.wait_exit(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
