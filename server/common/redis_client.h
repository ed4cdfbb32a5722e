#pragma once
// A small blocking Redis client on hiredis. Every argument travels as a
// binary-safe bulk string, so outside input never becomes part of a command.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct redisContext;

namespace kv::redis {

class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Address {
  std::string host;
  int port = 6379;
  std::string describe() const { return host + ":" + std::to_string(port); }
};

// "redis://HOST:PORT" (IPv6 hosts in brackets); none for anything else.
std::optional<Address> parse_address(std::string_view text);

struct Reply {
  enum class Type { nil, integer, string, array, status };
  Type type = Type::nil;
  std::int64_t integer = 0;
  std::string text;  // string and status
  std::vector<Reply> elements;

  bool is_nil() const { return type == Type::nil; }
};

using Command = std::vector<std::string>;

// One connection. Throws RedisError when the server cannot be reached or
// answers with an error; after a transport error the connection is broken
// and should be dropped.
class Connection {
 public:
  Connection(const Address& address, std::chrono::milliseconds timeout);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Reply run(const Command& command);
  // Sends every command before reading any answer: one round trip.
  std::vector<Reply> pipeline(const std::vector<Command>& commands);
  // The same, with each command's own answer or error (a transport error
  // still throws, for the whole batch).
  std::vector<std::pair<Reply, std::optional<RedisError>>> pipeline_each(const std::vector<const Command*>& commands);
  bool broken() const { return broken_; }

 private:
  Reply read_reply();
  redisContext* context_ = nullptr;
  bool broken_ = false;
};

// Connections handed out one caller at a time, opened on demand and dropped
// when broken, so a restarted Redis is picked up again by the next call.
class Pool {
 public:
  Pool(Address address, std::size_t size, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

  // With `batches` above 0, single commands (run, eval) from callers that
  // ask at once share round trips: at most `batches` of them are in flight,
  // and the callers that come meanwhile go together in the next one. Redis
  // then reads and answers many commands per system call. Each caller still
  // gets its own answer or error; pipeline() is never mixed with others.
  void set_batching(std::size_t batches) { batches_ = batches; }

  Reply run(const Command& command);
  std::vector<Reply> pipeline(const std::vector<Command>& commands);
  // Runs a Lua script (atomic on the server). Sent once per Redis and then
  // called by its digest, so a call carries only its keys and arguments.
  // A `read_only` script may run on a replica (EVALSHA_RO).
  Reply eval(const std::string& script, const std::vector<std::string>& keys, const std::vector<std::string>& args,
             bool read_only = false);
  const Address& address() const { return address_; }

 private:
  template <typename F>
  auto with_connection(F&& body);
  Reply run_batched(const Command& command);
  struct Waiting;

  Address address_;
  std::size_t size_;
  std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;
  std::size_t batches_ = 0;
  std::size_t batches_in_flight_ = 0;
  std::vector<Waiting*> waiting_;
  std::condition_variable answered_;
  std::mutex scripts_mutex_;
  std::unordered_map<std::string, std::string> digests_;  // script -> SHA1 from SCRIPT LOAD
};

}  // namespace kv::redis
