/*
 * Sends commands to Redis over a bounded set of blocking hiredis connections and turns the answers
 * into owned Reply values. A call on Pool borrows a Connection, queues its commands, reads one
 * answer per command and gives the connection back. Error replies and transport errors both
 * surface as RedisError, but only the latter mark the connection broken, and that flag decides
 * whether the pool keeps it. With batching on, callers of run() queue their commands under the
 * pool's mutex and one of them sends the whole queue for the others.
 */
#include "redis_client.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <charconv>

namespace kv::redis {

std::optional<Address> parse_address(std::string_view text) {
  constexpr std::string_view scheme = "redis://";
  if (text.substr(0, scheme.size()) != scheme) return std::nullopt;
  text.remove_prefix(scheme.size());
  // One closing slash is tolerated; a second one would stay in the port text and fail the number
  // check.
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  Address a;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    // For "[h]:70" the bracket is found at 2, so the host is "h" and the port text starts at 4.
    const auto close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
  } else {
    // The last colon splits host and port, so a bare IPv6 host keeps its other colons and is
    // refused below; it needs brackets.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    a.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    // A user, password or path has no place here: such an address is refused
    // rather than half read.
    if (a.host.find_first_of("@/:") != std::string::npos) return std::nullopt;
  }
  int n = 0;
  // The number must use up the whole port text, so "70x" and an empty port are both refused. The
  // empty host check matters for "[]:70", which gets past the bracket branch.
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
  if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535 || a.host.empty()) {
    return std::nullopt;
  }
  a.port = n;
  return a;
}

namespace {

// 2500 ms becomes 2 s and 500000 microseconds; the remainder has to stay below one second.
timeval to_timeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

// Copies the answer so that the hiredis reply can be freed afterwards. Texts are copied by length
// and may hold zero bytes. Nil, like any type not listed, comes out as nil, and an error nested in
// an array throws for the whole array.
Reply convert(const redisReply* r) {
  Reply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.type = Reply::Type::integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
      out.type = Reply::Type::string;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      out.type = Reply::Type::status;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.type = Reply::Type::array;
      out.elements.reserve(r->elements);
      for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
      break;
    case REDIS_REPLY_ERROR:
      throw RedisError("Redis: " + std::string(r->str, r->len));
    default:
      break;
  }
  return out;
}

}  // namespace

Connection::Connection(const Address& address, std::chrono::milliseconds timeout) {
  context_ = redisConnectWithTimeout(address.host.c_str(), address.port, to_timeval(timeout));
  if (!context_ || context_->err) {
    // The reason is copied before the context is freed, since errstr lives inside it. The free has
    // to happen here because a constructor that throws never reaches its destructor.
    const std::string why = context_ ? context_->errstr : "out of memory";
    if (context_) redisFree(context_);
    context_ = nullptr;
    throw RedisError("cannot reach Redis at " + address.describe() + ": " + why);
  }
  // The connect timeout does not cover later traffic; this one bounds each read and write.
  redisSetTimeout(context_, to_timeval(timeout));
}

Connection::~Connection() {
  if (context_) redisFree(context_);
}

// Reading also flushes the commands queued so far. A transport error sets broken_ before throwing,
// while an error reply throws from convert() with broken_ unset; both pipeline functions tell the
// two apart by that flag.
Reply Connection::read_reply() {
  void* raw = nullptr;
  if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
    broken_ = true;
    throw RedisError(std::string("Redis connection failed: ") + context_->errstr);
  }
  std::unique_ptr<redisReply, void (*)(void*)> reply(static_cast<redisReply*>(raw), freeReplyObject);
  return convert(reply.get());
}

Reply Connection::run(const Command& command) { return std::move(pipeline({command}).front()); }

std::vector<Reply> Connection::pipeline(const std::vector<Command>& commands) {
  if (broken_) throw RedisError("Redis connection broken");
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const auto& c : commands) {
    argv.clear();
    lengths.clear();
    for (const auto& a : c) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    // hiredis copies the arguments into its output buffer here, so argv and lengths can be reused
    // for the next command.
    if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
      broken_ = true;
      throw RedisError("cannot queue a Redis command");
    }
  }
  // Every answer is read, even after an error reply, so the connection stays
  // in step; the first error is thrown at the end.
  std::vector<Reply> replies;
  replies.reserve(commands.size());
  std::optional<RedisError> first_error;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    try {
      replies.push_back(read_reply());
    } catch (const RedisError& e) {
      // After a transport error no further answers can be expected, so reading stops at once.
      if (broken_) throw;
      if (!first_error) first_error = e;
      replies.emplace_back();
    }
  }
  if (first_error) throw *first_error;
  return replies;
}

// Slot i belongs to command i. An error reply stays in its own slot, so one caller's bad command
// does not fail the others sharing the batch.
std::vector<std::pair<Reply, std::optional<RedisError>>> Connection::pipeline_each(
    const std::vector<const Command*>& commands) {
  if (broken_) throw RedisError("Redis connection broken");
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const Command* c : commands) {
    argv.clear();
    lengths.clear();
    for (const auto& a : *c) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
      broken_ = true;
      throw RedisError("cannot queue a Redis command");
    }
  }
  std::vector<std::pair<Reply, std::optional<RedisError>>> out(commands.size());
  for (auto& [reply, error] : out) {
    try {
      reply = read_reply();
    } catch (const RedisError& e) {
      if (broken_) throw;
      error = e;
    }
  }
  return out;
}

// A size of 0 is raised to 1, because with_connection() would otherwise wait forever.
Pool::Pool(Address address, std::size_t size, std::chrono::milliseconds timeout)
    : address_(std::move(address)), size_(size ? size : 1), timeout_(timeout) {}

// open_ counts idle and lent connections together and never exceeds size_. The slot is taken under
// the lock, but connecting and running the body happen outside it, so a slow server does not block
// the bookkeeping.
template <typename F>
auto Pool::with_connection(F&& body) {
  std::unique_ptr<Connection> connection;
  {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
    } else {
      ++open_;
    }
  }
  auto give_back = [&](bool keep) {
    std::lock_guard lock(mutex_);
    // The connection is null when opening it failed; the slot must still be released, or the pool
    // would shrink with each failure.
    if (keep && connection && !connection->broken()) {
      idle_.push_back(std::move(connection));
    } else {
      --open_;
    }
    available_.notify_one();
  };
  try {
    if (!connection) connection = std::make_unique<Connection>(address_, timeout_);
    auto result = body(*connection);
    give_back(true);
    return result;
  } catch (...) {
    give_back(true);  // an error reply leaves the connection usable; a broken one is dropped
    throw;
  }
}

// Lives on the stack of the caller in run_batched(), which waits until done is set. The sender
// must not touch it after releasing the lock with done set.
struct Pool::Waiting {
  const Command* command;
  Reply reply;
  std::optional<RedisError> error;
  bool done = false;
};

// batches_ is read without the lock, so set_batching() belongs before threads share the pool.
Reply Pool::run(const Command& command) {
  if (batches_ > 0) return run_batched(command);
  return with_connection([&](Connection& c) { return c.run(command); });
}

Reply Pool::run_batched(const Command& command) {
  Waiting self{&command, {}, std::nullopt};
  std::unique_lock lock(mutex_);
  waiting_.push_back(&self);
  for (;;) {
    // With batches_ at 1, a first caller sends alone while two more queue up. When its answer is
    // in, one of the two sends both commands and the other wakes to find itself done.
    answered_.wait(lock, [&] { return self.done || (batches_in_flight_ < batches_ && !waiting_.empty()); });
    if (self.done) break;
    // This caller sends what is waiting, its own command among it or not.
    std::vector<Waiting*> batch;
    batch.swap(waiting_);
    ++batches_in_flight_;
    // with_connection() locks the same mutex, so holding it here would deadlock; releasing it also
    // lets new callers queue.
    lock.unlock();
    std::vector<const Command*> commands;
    commands.reserve(batch.size());
    for (Waiting* w : batch) commands.push_back(w->command);
    std::vector<std::pair<Reply, std::optional<RedisError>>> results;
    std::optional<RedisError> failed;
    try {
      results = with_connection([&](Connection& c) { return c.pipeline_each(commands); });
    } catch (const std::exception& e) {
      // The failure is kept, not thrown, because every caller in the batch waits for done and must
      // be told.
      failed = RedisError(e.what());
    }
    lock.lock();
    --batches_in_flight_;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (failed) {
        batch[i]->error = failed;
      } else {
        batch[i]->reply = std::move(results[i].first);
        batch[i]->error = std::move(results[i].second);
      }
      batch[i]->done = true;
    }
    // Callers with answers and callers ready to send the next batch wait on the same condition, so
    // all are woken.
    answered_.notify_all();
  }
  lock.unlock();
  if (self.error) throw *self.error;
  return std::move(self.reply);
}

// Skips the batching queue but still competes for the same size_ connections.
std::vector<Reply> Pool::pipeline(const std::vector<Command>& commands) {
  return with_connection([&](Connection& c) { return c.pipeline(commands); });
}

// The digest is looked up under its own mutex, which is not held during network calls. Two callers
// may therefore load the same script at once; both get the same digest.
Reply Pool::eval(const std::string& script, const std::vector<std::string>& keys,
                 const std::vector<std::string>& args, bool read_only) {
  std::string digest;
  {
    std::lock_guard lock(scripts_mutex_);
    if (auto it = digests_.find(script); it != digests_.end()) digest = it->second;
  }
  for (int attempt = 0;; ++attempt) {
    if (digest.empty()) {
      digest = run({"SCRIPT", "LOAD", script}).text;
      std::lock_guard lock(scripts_mutex_);
      digests_[script] = digest;
    }
    // The key count tells Redis where the keys end: two keys and one argument give the command,
    // the digest, "2", both keys and then the argument.
    Command c{read_only ? "EVALSHA_RO" : "EVALSHA", digest, std::to_string(keys.size())};
    c.insert(c.end(), keys.begin(), keys.end());
    c.insert(c.end(), args.begin(), args.end());
    try {
      return run(c);
    } catch (const RedisError& e) {
      // A restarted Redis has forgotten the scripts: load it again, once.
      if (attempt > 0 || std::string_view(e.what()).find("NOSCRIPT") == std::string_view::npos) throw;
      digest.clear();
    }
  }
}

}  // namespace kv::redis
