/*
 * Serves HTTP or HTTPS through epoll loops, each with its own thread and listening socket, and
 * passes form posts to BackendService. bind() has to succeed before run(), which blocks until
 * stop(). Inside a loop, pump() reads, parses, dispatches and writes for one connection. A request
 * is answered at once on the loop's thread, or by a worker or database callback that calls
 * complete(), which queues the answer and wakes the loop. Connections stay with the loop that
 * accepted them, so they need no lock; the loops share the rate limiter, the connection counts and
 * the workers.
 */
#include "http_front_end.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>

#include "http_request.h"

namespace kv::backend {

namespace {

// Milliseconds on the steady clock, so a change of the system time cannot shift a deadline. The
// values only mean something when compared with one another.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Paths and methods come from the client: one log line must stay one line.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 120)) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  if (text.size() > 120) out += "...";
  return out;
}

// "/name.php" with a name of letters, digits and underscores: the script.
std::optional<std::string> script_of(const std::string& path) {
  if (path.size() < 6 || path[0] != '/' || path.compare(path.size() - 4, 4, ".php") != 0) return std::nullopt;
  // Stops before the extension: for "/a.php" only i = 1 is checked, since 2 + 4 is no longer below
  // 6.
  for (std::size_t i = 1; i + 4 < path.size(); ++i) {
    const char c = path[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      return std::nullopt;
    }
  }
  return path.substr(1);
}

// The text is the key for rate limiting and for connection counts, so one client must always come
// out the same. An unknown address family gives "?".
std::string address_text(const sockaddr_storage& sa) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (sa.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(sa).sin_addr, text, sizeof text);
  } else if (sa.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(sa).sin6_addr, text, sizeof text);
  }
  std::string s = text;
  // An IPv4 client on an IPv6 socket shows up with this 7-character prefix; without it the key
  // equals the one from an IPv4 socket. The dot check leaves alone addresses that have no dotted
  // IPv4 part.
  if (s.rfind("::ffff:", 0) == 0 && s.find('.') != std::string::npos) s.erase(0, 7);
  return s;
}

// These share the epoll data field with connection ids, which is why next_id starts at 2.
constexpr std::uint64_t listener_id = 0, wake_id = 1;
// Answers queued on a connection beyond this wait until the client reads.
constexpr std::size_t max_pending_output = 64 * 1024;

}  // namespace

// Token bucket per address: a request costs one token, per_second_ tokens come back each second,
// and burst_ is the ceiling. At 5 per second an empty bucket can pay for a request again after 200
// ms (200 * 5 / 1000 = 1). A rate of zero or less turns the limit off. The mutex is needed because
// all loops share the buckets.
bool RateLimiter::allow(const std::string& address, std::int64_t now, bool* first_refusal) {
  if (first_refusal) *first_refusal = false;
  if (per_second_ <= 0) return true;
  std::lock_guard lock(mutex_);
  // At most once a minute, so the walk over all buckets does not burden each request. A dropped
  // address starts again at burst_, which is what its bucket had reached anyway.
  if (now - last_sweep_ms_ > 60000) {
    // Buckets that have refilled completely carry no information.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double tokens = it->second.tokens + static_cast<double>(now - it->second.at_ms) * per_second_ / 1000.0;
      it = tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    last_sweep_ms_ = now;
  }
  // An address not seen before starts with a full bucket, so its first requests may come in a
  // burst.
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now, false});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(burst_, b.tokens + static_cast<double>(now - b.at_ms) * per_second_ / 1000.0);
    b.at_ms = now;
  }
  if (b.tokens < 1) {
    // Reports only the change from allowing to refusing, so the caller logs one line per run of
    // refusals. The next allowed request arms it again.
    if (!b.refusing && first_refusal) *first_refusal = true;
    b.refusing = true;
    return false;
  }
  b.tokens -= 1;
  b.refusing = false;
  return true;
}

// Thread pool for the calls that may block. A job runs outside the lock, and jobs may finish in a
// different order than they were posted.
class HttpFrontEnd::Workers {
 public:
  explicit Workers(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
  }
  // Finishes the jobs already posted.
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      // The wait ends with an empty queue only once stop_ is set, so a thread leaves after the
      // queue is drained, not as soon as stopping begins.
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// State of one client, touched only by its loop's thread. `in` holds bytes not yet consumed,
// including the head and partial body of the current request; `out` holds answers, of which the
// first out_pos bytes are already written.
struct HttpFrontEnd::Connection {
  std::uint64_t id = 0;
  int fd = -1;
  SSL* ssl = nullptr;
  std::string peer;
  std::string in, out;
  std::size_t out_pos = 0;
  HttpHead head;
  // The head is parsed, but its bytes are still at the front of `in` until the body is complete;
  // this saves parsing it again on each read.
  bool have_head = false;
  bool continue_sent = false;
  bool keep_alive = true;   // of the request being answered
  bool busy = false;        // a worker has its request
  bool closing = false;     // close once the output is written
  bool peer_closed = false;
  bool ssl_wants_write = false;
  // The mask registered with epoll; 0 means the socket is not in the set.
  std::uint32_t events = 0;
  std::int64_t request_started = 0;  // first byte of the request being read; 0: none
  std::int64_t idle_since = 0;
  // When the oldest output still waiting was queued; the write timeout counts from here.
  std::int64_t write_since = 0;
  std::size_t served = 0;
};

// One event loop with its listener and connections. Other threads reach it only through complete()
// and notify(), so `done` alone needs a mutex. The Loop must outlive each job and callback, since
// they hold a pointer to it.
struct HttpFrontEnd::Loop {
  HttpFrontEnd& fe;
  int listener;
  int epoll = -1;
  int wake = -1;
  Workers* workers = nullptr;
  std::thread thread;
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
  // Ids are not reused, unlike descriptors, so a late event or answer for a closed connection
  // finds nothing instead of reaching a newer client.
  std::uint64_t next_id = 2;
  bool accepting = true;
  std::int64_t resume_accept_at = 0;
  // Far enough in the past that the first refusal is logged even if the clock starts near zero.
  std::int64_t last_refusal_log = -100000;
  // Set once per pass after epoll_wait, and used for all timestamps and deadlines of that pass.
  std::int64_t now = 0;

  std::mutex done_mutex;
  std::vector<std::pair<std::uint64_t, Answer>> done;

  Loop(HttpFrontEnd& f, int listen_fd) : fe(f), listener(listen_fd) {
    epoll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = listener_id;
    epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &ev);
    ev.data.u64 = wake_id;
    epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &ev);
  }
  ~Loop() {
    std::vector<std::uint64_t> ids;
    // The ids are collected first because close() erases from the map, which would break the
    // iteration.
    for (auto& [id, c] : connections) ids.push_back(id);
    for (auto id : ids) close(*connections[id]);
    ::close(epoll);
    ::close(wake);
  }

  void notify() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake, &one, sizeof one);
  }

  // From a worker: the answer to connection `id`'s request.
  void complete(std::uint64_t id, Answer answer) {
    bool first;
    {
      std::lock_guard lock(done_mutex);
      // Only the first answer in an empty queue needs to wake the loop: take_answers() empties the
      // whole queue at once, so later answers ride on the same wake-up.
      first = done.empty();
      done.emplace_back(id, std::move(answer));
    }
    if (first) notify();
  }

  void run() {
    epoll_event events[256];
    std::int64_t next_sweep = 0;
    while (!fe.stopping_.load(std::memory_order_relaxed)) {
      // The 50 ms limit lets timeouts, the return to accepting and stopping_ be noticed without
      // any traffic.
      const int n = epoll_wait(epoll, events, 256, 50);
      now = now_ms();
      for (int i = 0; i < n; ++i) {
        const std::uint64_t id = events[i].data.u64;
        if (id == listener_id) {
          accept_some();
        } else if (id == wake_id) {
          std::uint64_t count;
          // Resets the eventfd counter; otherwise epoll would keep reporting it as readable. It
          // must come before take_answers(), or a wake-up arriving between the two would be lost.
          [[maybe_unused]] const auto r = ::read(wake, &count, sizeof count);
          take_answers();
        } else if (auto it = connections.find(id); it != connections.end()) {
          pump(*it->second);
        }
      }
      if (now >= next_sweep) {
        sweep();
        next_sweep = now + 50;
      }
      if (!accepting && now >= resume_accept_at) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = listener_id;
        epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &ev);
        accepting = true;
      }
    }
  }

  void accept_some() {
    // A cap per event keeps a flood of new clients from starving the open ones. The listener is
    // level-triggered, so whatever is left is reported again on the next pass.
    for (int i = 0; i < 64; ++i) {
      sockaddr_storage sa{};
      socklen_t len = sizeof sa;
      const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: stop accepting for a moment instead of spinning.
          epoll_ctl(epoll, EPOLL_CTL_DEL, listener, nullptr);
          accepting = false;
          resume_accept_at = now + 100;
          log_refusal("out of file descriptors");
        }
        return;
      }
      std::string peer = address_text(sa);
      // From here the connection is counted, so each way out has to call release(), either
      // directly or through close().
      if (!fe.admit(peer)) {
        ::close(fd);
        log_refusal("connection limit reached (last refused: " + peer + ")");
        continue;
      }
      const int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_unique<Connection>();
      c->id = next_id++;
      c->fd = fd;
      c->peer = std::move(peer);
      c->request_started = now;  // the first request must arrive within the read timeout too
      c->idle_since = now;
      if (fe.tls_) {
        c->ssl = SSL_new(static_cast<SSL_CTX*>(fe.tls_));
        if (!c->ssl) {
          ::close(fd);
          fe.release(c->peer);
          continue;
        }
        SSL_set_fd(c->ssl, fd);
        SSL_set_accept_state(c->ssl);
      }
      c->events = EPOLLIN;
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = c->id;
      epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
      // Taken before the move. The object stays in place when the map grows, because the map holds
      // pointers; pump() may destroy it, so nothing uses it afterwards.
      Connection& ref = *c;
      connections.emplace(c->id, std::move(c));
      // Data often arrives with the connection itself.
      pump(ref);
    }
  }

  void log_refusal(const std::string& what) {
    // One line per loop in 10 seconds, whichever of the reasons it is.
    if (now - last_refusal_log < 10000) return;
    last_refusal_log = now;
    fe.log_(what);
  }

  void take_answers() {
    std::vector<std::pair<std::uint64_t, Answer>> ready;
    {
      std::lock_guard lock(done_mutex);
      // Swapped out under the lock so that workers do not wait while answers are written. The next
      // complete() sees an empty queue and wakes the loop again.
      ready.swap(done);
    }
    for (auto& [id, answer] : ready) {
      auto it = connections.find(id);
      if (it == connections.end()) continue;  // the client went away meanwhile
      Connection& c = *it->second;
      // Cleared before pump(), so that process() can go on to requests the client has already sent
      // behind this one.
      c.busy = false;
      respond(c, answer.status, answer.content_type, answer.body);
      pump(c);
    }
  }

  // Room for one request at both limits plus 4096 bytes of what follows. With limits of 8192 and
  // 65536 that is 77824 bytes; at the cap, reading pauses until process() consumes something.
  std::size_t input_cap() const { return fe.options_.max_head_bytes + fe.options_.max_body_bytes + 4096; }

  // Reads what the socket has, handles every complete request in order,
  // writes what is ready, and closes the connection when it is done.
  void pump(Connection& c) {
    for (int round = 0; round < 4; ++round) {
      if (!c.peer_closed && !c.closing) read(c);
      process(c);
      // While a worker has the request the connection stays, because a client that closed only its
      // sending side can still receive the answer.
      if (c.peer_closed && !c.busy) c.closing = true;
      // After false the connection is destroyed and `c` must not be touched.
      if (!flush(c)) return;  // closed
      if (c.closing && c.out_pos == c.out.size() && !c.busy) {
        close(c);
        return;
      }
      // TLS may hold decrypted bytes that epoll cannot see.
      if (!(c.ssl && SSL_pending(c.ssl) > 0 && c.in.size() < input_cap())) break;
    }
    update_events(c);
  }

  void read(Connection& c) {
    const std::size_t cap = input_cap();
    char buf[16384];
    while (c.in.size() < cap) {
      const std::size_t want = std::min(sizeof buf, cap - c.in.size());
      ssize_t n;
      if (c.ssl) {
        // SSL_get_error also looks at the thread's error queue, where a leftover from another
        // connection would be taken for a failure of this one.
        ERR_clear_error();
        const int r = SSL_read(c.ssl, buf, static_cast<int>(want));
        if (r <= 0) {
          const int e = SSL_get_error(c.ssl, r);
          if (e == SSL_ERROR_WANT_READ) return;
          // SSL_read also drives the handshake, so a read may have to wait until the socket is
          // writable.
          if (e == SSL_ERROR_WANT_WRITE) {
            c.ssl_wants_write = true;
            return;
          }
          c.peer_closed = true;
          return;
        }
        c.ssl_wants_write = false;
        n = r;
      } else {
        n = ::recv(c.fd, buf, want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
          c.peer_closed = true;
          return;
        }
      }
      if (c.in.empty() && !c.have_head && c.request_started == 0) c.request_started = now;
      c.in.append(buf, static_cast<std::size_t>(n));
      // A short read means the socket is empty for now, which saves a recv that would return
      // EAGAIN. TLS goes on instead until it reports WANT_READ, since a record may end before the
      // buffer is full.
      if (!c.ssl && static_cast<std::size_t>(n) < want) return;  // drained
    }
  }

  void process(Connection& c) {
    const HttpOptions& o = fe.options_;
    // One request at a time: while busy the next one waits in `in`, which keeps pipelined answers
    // in order. Too much unread output also stops the work, so a client that does not read cannot
    // make `out` grow without end.
    while (!c.busy && !c.closing && c.out.size() - c.out_pos < max_pending_output) {
      if (!c.have_head) {
        if (c.in.empty()) return;
        const HeadResult r = parse_head(c.in, o.max_head_bytes, o.max_body_bytes, c.head);
        if (r.status == HeadStatus::incomplete) return;
        if (r.status == HeadStatus::refused) {
          fe.log_("HTTP " + std::to_string(r.http_status) + " for a request from " + c.peer + ": " + r.why);
          // After a refused head nobody can tell where the next request begins, so the rest of the
          // input is dropped and the connection ends with this answer.
          c.keep_alive = false;
          respond(c, r.http_status, "text/plain; charset=utf-8", "ERROR");
          c.in.clear();
          return;
        }
        c.have_head = true;
        c.continue_sent = false;
      }
      // With a head of 200 bytes and a body of 50, need is 250; if 300 bytes have arrived, the
      // last 50 stay as the start of the next request.
      const std::size_t need = c.head.head_bytes + c.head.content_length;
      if (c.in.size() < need) {
        if (c.head.expect_continue && !c.continue_sent && c.head.minor_version == 1) {
          c.out += "HTTP/1.1 100 Continue\r\n\r\n";
          c.continue_sent = true;
        }
        return;
      }
      std::string body = c.in.substr(c.head.head_bytes, c.head.content_length);
      c.in.erase(0, need);
      c.have_head = false;
      // Bytes left over already belong to the next request, so its read timeout starts now.
      c.request_started = c.in.empty() ? 0 : now;
      dispatch(c, std::move(body));
    }
  }

  // Decides who answers. The rate limit comes first, so refused methods, unknown paths and health
  // checks cost a token too. Whatever is not answered here sets busy and comes back through
  // complete() with the connection's id, since the connection may be gone by then.
  void dispatch(Connection& c, std::string body) {
    const HttpHead& h = c.head;
    c.keep_alive = h.keep_alive;
    const char* plain = "text/plain; charset=utf-8";
    bool first = false;
    if (!fe.limiter_.allow(c.peer, now, &first)) {
      if (first) fe.log_("rate limit reached by " + c.peer);
      respond(c, 429, plain, "ERROR");
      return;
    }
    if (h.path == "/health" && h.method == "GET") {
      // For the operator's monitoring: it asks the database and Redis, so a worker answers.
      c.busy = true;
      workers->post([this, id = c.id] { complete(id, fe.service_.health()); });
      return;
    }
    if (h.method != "POST") {
      fe.log_("method " + printable(h.method) + " refused for " + printable(h.path) + " from " + c.peer);
      if (h.method == "HEAD") c.keep_alive = false;  // its answer has no body, ours has one
      respond(c, 405, plain, "ERROR", true);
      return;
    }
    const auto script = script_of(h.path);
    if (!script) {
      fe.log_("HTTP 404 for POST " + printable(h.path) + " from " + c.peer);
      respond(c, 404, plain, "ERROR");
      return;
    }
    if (!BackendService::is_script(*script)) {
      fe.log_("unknown script " + *script + " from " + c.peer);
      respond(c, 404, plain, "ERROR");
      return;
    }
    std::string error;
    std::optional<Form> form = parse_body(h.content_type, body, o().limits, &error);
    if (!form) {
      fe.log_("bad request to " + *script + " from " + c.peer + ": " + error);
      respond(c, 400, plain, "ERROR");
      return;
    }
    // Runs on the loop's thread, where any wait would hold up all of this loop's connections.
    if (auto answer = fe.service_.handle_from_memory(*script, *form)) {
      respond(c, answer->status, answer->content_type, answer->body);
      return;
    }
    c.busy = true;
    // Counted before the call, since the callback may run on another thread before handle_async
    // returns. The callback lowers it only after complete(), so run() does not destroy the loop
    // while an answer is being queued.
    ++fe.outstanding_;
    if (fe.service_.handle_async(*script, *form, [this, id = c.id](Answer a) {
          complete(id, std::move(a));
          --fe.outstanding_;
        })) {
      return;
    }
    // The request was not taken, so the count is undone and a worker handles it; the form may be
    // moved now because nothing here needs it any more.
    --fe.outstanding_;
    workers->post([this, id = c.id, script = *script, form = std::move(*form)] {
      complete(id, fe.service_.handle(script, form));
    });
  }

  const HttpOptions& o() const { return fe.options_; }

  void respond(Connection& c, int status, std::string_view type, std::string_view body, bool allow_post = false) {
    ++c.served;
    // The answer that reaches the maximum is the last one: with a maximum of 100, the 99th keeps
    // the connection and the 100th closes it.
    const bool keep = c.keep_alive && c.served < o().keep_alive_max_requests &&
                      !fe.stopping_.load(std::memory_order_relaxed);
    // Only when nothing is waiting, so further pipelined answers do not extend the deadline of a
    // client that has stopped reading.
    if (c.out_pos == c.out.size()) c.write_since = now;
    append_answer(c.out, status, type, body, keep, allow_post);
    if (!keep) c.closing = true;
  }

  // False when the connection failed and was closed.
  bool flush(Connection& c) {
    while (c.out_pos < c.out.size()) {
      const char* data = c.out.data() + c.out_pos;
      const std::size_t left = c.out.size() - c.out_pos;
      if (c.ssl) {
        ERR_clear_error();
        // SSL_write takes an int length, so each call gets at most 1 MiB and the loop sends the
        // rest.
        const int r = SSL_write(c.ssl, data, static_cast<int>(std::min<std::size_t>(left, 1 << 20)));
        if (r <= 0) {
          const int e = SSL_get_error(c.ssl, r);
          if (e == SSL_ERROR_WANT_WRITE) {
            c.ssl_wants_write = true;
            return true;
          }
          if (e == SSL_ERROR_WANT_READ) return true;
          close(c);
          return false;
        }
        c.ssl_wants_write = false;
        c.out_pos += static_cast<std::size_t>(r);
      } else {
        // MSG_NOSIGNAL turns a write to a closed connection into an error here; the default
        // SIGPIPE would end the process.
        const ssize_t n = ::send(c.fd, data, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) {
          close(c);
          return false;
        }
        c.out_pos += static_cast<std::size_t>(n);
      }
    }
    // Reached only when everything is written. The buffer and its position are reset together, and
    // the keep-alive time starts from the end of the answer.
    if (!c.out.empty()) {
      c.out.clear();
      c.out_pos = 0;
      c.idle_since = now;
    }
    return true;
  }

  void update_events(Connection& c) {
    std::uint32_t want = 0;
    // Dropping EPOLLIN at the cap is needed because epoll is level-triggered: unread data would
    // otherwise wake the loop on each pass.
    if (!c.peer_closed && c.in.size() < input_cap()) want |= EPOLLIN;
    if (c.out_pos < c.out.size() || c.ssl_wants_write) want |= EPOLLOUT;
    if (want == c.events) return;
    // Nothing wanted: off the set, or a closed peer would wake the loop
    // without end while a worker has its request.
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = c.id;
    epoll_ctl(epoll, c.events == 0 ? EPOLL_CTL_ADD : want == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD, c.fd, &ev);
    c.events = want;
  }

  // Cuts off requests that take too long to arrive, answers that take too
  // long to be read, and keep-alive connections idle for too long.
  void sweep() {
    const HttpOptions& opt = o();
    std::vector<Connection*> expired;
    for (auto& [id, cp] : connections) {
      Connection& c = *cp;
      // A connection waiting for its handler has no deadline here, as the delay is not the
      // client's.
      if (c.busy) continue;
      std::int64_t deadline;
      // Unwritten output decides first, then a request still arriving, and idle time only when
      // neither applies.
      if (c.out_pos < c.out.size()) {
        deadline = c.write_since + opt.write_timeout.count();
      } else if (c.request_started != 0) {
        deadline = c.request_started + opt.read_timeout.count();
      } else {
        deadline = c.idle_since + std::int64_t{opt.keep_alive_seconds} * 1000;
      }
      if (now >= deadline) expired.push_back(&c);
    }
    for (Connection* c : expired) {
      // A 408 goes only to a client that sent part of a request and has no output waiting; one
      // that connected and sent nothing is closed silently.
      if (c->request_started != 0 && c->out_pos == c->out.size() && !c->in.empty()) {
        // One try to say why; a client this slow may not read it.
        c->keep_alive = false;
        respond(*c, 408, "text/plain; charset=utf-8", "ERROR");
        // False means flush() has already closed the connection, and a second close would use a
        // destroyed object.
        if (!flush(*c)) continue;
      }
      close(*c);
    }
  }

  // The one way to end an open connection. It destroys `c`, so the erase comes last, after
  // release() has used the peer address. SSL_free does not close a descriptor given by SSL_set_fd,
  // hence the separate close.
  void close(Connection& c) {
    epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    if (c.ssl) {
      SSL_shutdown(c.ssl);
      SSL_free(c.ssl);
    }
    ::close(c.fd);
    fe.release(c.peer);
    connections.erase(c.id);
  }
};

// limiter_ is built from options_, so the class must declare options_ first. A certificate or key
// that does not load leaves tls_ null, and bind() reports it.
HttpFrontEnd::HttpFrontEnd(BackendService& service, HttpOptions options, Logger log)
    : service_(service),
      options_(std::move(options)),
      log_(std::move(log)),
      limiter_(options_.rate_per_second, options_.rate_burst) {
  // hardware_concurrency may return 0, which the clamp turns into 1. A thread count set in the
  // options is not clamped.
  if (options_.threads == 0) options_.threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 64);
  options_.workers = std::max<std::size_t>(options_.workers, 1);
  if (https()) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx) {
      SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
      // A retried SSL_write normally needs the same buffer address, but `out` may be reallocated
      // when more answers are appended in between; the second flag allows that.
      SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
      if (SSL_CTX_use_certificate_chain_file(ctx, options_.cert_file.c_str()) == 1 &&
          SSL_CTX_use_PrivateKey_file(ctx, options_.key_file.c_str(), SSL_FILETYPE_PEM) == 1 &&
          SSL_CTX_check_private_key(ctx) == 1) {
        tls_ = ctx;
      } else {
        SSL_CTX_free(ctx);
      }
    }
  }
}

HttpFrontEnd::~HttpFrontEnd() {
  for (int fd : listeners_) ::close(fd);
  if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

// Both files must be named; with either one empty the port serves plain HTTP.
bool HttpFrontEnd::https() const { return !options_.cert_file.empty() && !options_.key_file.empty(); }

// Counts a new connection in total and per address. A true result must be matched by exactly one
// release() with the same text.
bool HttpFrontEnd::admit(const std::string& peer) {
  if (connections_.load() >= options_.max_connections) return false;
  std::lock_guard lock(addresses_mutex_);
  std::size_t& n = per_address_[peer];
  if (n >= options_.max_connections_per_address) return false;
  ++n;
  ++connections_;
  return true;
}

void HttpFrontEnd::release(const std::string& peer) {
  std::lock_guard lock(addresses_mutex_);
  auto it = per_address_.find(peer);
  if (it == per_address_.end()) return;
  // Dropping the entry at zero keeps the map from growing with each address that ever connected.
  if (--it->second == 0) per_address_.erase(it);
  --connections_;
}

// Opens one listener per loop on the first address getaddrinfo returns. On failure the listeners
// opened so far are closed again, and run() then returns at once.
bool HttpFrontEnd::bind() {
  if (https() && !tls_) {
    log_("cannot load the certificate or key");
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string where = options_.host + ":" + std::to_string(options_.port);
  if (getaddrinfo(options_.host.c_str(), std::to_string(options_.port).c_str(), &hints, &found) != 0 || !found) {
    log_("cannot listen on " + where + ": unknown address");
    return false;
  }
  // Copied because the list is freed here, while the loop below still binds to the address and
  // changes its port.
  std::vector<unsigned char> address(found->ai_addrlen);
  std::memcpy(address.data(), found->ai_addr, found->ai_addrlen);
  const int family = found->ai_family;
  freeaddrinfo(found);
  // One listening socket per loop on the same port: the kernel spreads the
  // connections over them.
  for (std::size_t i = 0; i < options_.threads; ++i) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Has to be set on each socket before it binds, or the second bind to the port would fail.
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    auto* sa = reinterpret_cast<sockaddr*>(address.data());
    // With port 0 the kernel picks one for the first socket, say 40000, and getsockname stores it
    // in port_; the others must then ask for 40000, or each would get a port of its own.
    if (i > 0) {
      if (family == AF_INET) reinterpret_cast<sockaddr_in*>(sa)->sin_port = htons(static_cast<std::uint16_t>(port_));
      else reinterpret_cast<sockaddr_in6*>(sa)->sin6_port = htons(static_cast<std::uint16_t>(port_));
    }
    if (fd < 0 || ::bind(fd, sa, static_cast<socklen_t>(address.size())) != 0 || ::listen(fd, 4096) != 0) {
      log_("cannot listen on " + where + ": " + std::strerror(errno));
      if (fd >= 0) ::close(fd);
      for (int l : listeners_) ::close(l);
      listeners_.clear();
      return false;
    }
    if (i == 0) {
      sockaddr_storage bound{};
      socklen_t len = sizeof bound;
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
      port_ = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(bound).sin_port
                                               : reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
    }
    listeners_.push_back(fd);
  }
  return true;
}

void HttpFrontEnd::run() {
  {
    std::lock_guard lock(run_mutex_);
    // Covers a stop() that came before run() as well as a missing or failed bind().
    if (stopping_ || listeners_.empty()) return;
    // Built under the lock because stop() walks loops_ from another thread.
    for (int fd : listeners_) loops_.push_back(std::make_unique<Loop>(*this, fd));
  }
  auto workers = std::make_unique<Workers>(options_.workers);
  for (auto& loop : loops_) {
    loop->workers = workers.get();
    loop->thread = std::thread([l = loop.get()] { l->run(); });
  }
  for (auto& loop : loops_) loop->thread.join();
  // Jobs hold pointers to the loops, so the workers must finish before loops_ is cleared.
  workers.reset();  // the requests still being handled finish first
  // And those the database has queued: their answers go to the loops.
  for (int i = 0; i < 10000 && outstanding_ > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::lock_guard lock(run_mutex_);
  // Under the lock so that stop() cannot notify a loop while it is being destroyed. Clearing also
  // closes the remaining connections.
  loops_.clear();
}

// Returns without waiting; run() does the shutdown. The flag is set before the wake-up, so a woken
// loop sees it on its next check.
void HttpFrontEnd::stop() {
  std::lock_guard lock(run_mutex_);
  stopping_ = true;
  for (auto& loop : loops_) loop->notify();
}

}  // namespace kv::backend
