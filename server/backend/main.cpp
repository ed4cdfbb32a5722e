// korvane-server: the game's web backend, and the operator's admin commands.
#include <CLI/CLI.hpp>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

#include "backend_service.h"
#include "http_front_end.h"
#include "redis_boards.h"
#include "store.h"

#ifndef KORVANE_DATA_DIR
// Used when the build defines no data directory. Being relative, "data" is resolved against the
// working directory the server is started from.
#define KORVANE_DATA_DIR "data"
#endif

using namespace kv::backend;

namespace {

std::mutex log_mutex;

// Called from several threads. The stamp is UTC and built in a local buffer, so the mutex is held
// just for the write and keeps two threads' lines from mixing.
void log_line(const std::string& line) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::lock_guard lock(log_mutex);
  std::fprintf(stderr, "%s korvane-server: %s\n", stamp, line.c_str());
  std::fflush(stderr);
}

bool is_loopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// "127.0.0.1:8787" or "[::1]:8787".
bool split_listen(const std::string& text, std::string& host, int& port) {
  std::string port_text;
  if (!text.empty() && text[0] == '[') {
    const auto close = text.find("]:");
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    port_text = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
  }
  const auto n = parse_integer(port_text);
  // Port 0 passes because it asks the system for a free port; front.port() later tells which one
  // was taken.
  if (!n || *n < 0 || *n > 65535) return false;
  port = static_cast<int>(*n);
  return true;
}

// What the log may say about a database: PostgreSQL addresses can carry a password.
std::string describe_db(const std::string& address) {
  if (address.rfind("sqlite:", 0) == 0) return address;
  return "PostgreSQL";
}

// Returns the exit status so that main and run_admin can log and leave in one `return fail(...)`.
// Status 2 stands for bad options or a failed start or admin command.
int fail(const std::string& message) {
  log_line(message);
  return 2;
}

// Runs one operator command over a single connection and returns the exit status. It checks
// neither `action` nor `value`: the command line parser and main have done so before. An exception
// from any step is logged and becomes status 2.
int run_admin(const std::string& db, const std::string& action, const std::string& value) {
  try {
    DatabasePool pool(db, 1);
    migrate(pool);
    if (action == "set-event") {
      pool.transact(true, [&](Transaction& tx) { write_state(tx, "event", value); });
      log_line("event set to " + value);
    } else if (action == "set-ad-options") {
      pool.transact(true, [&](Transaction& tx) { write_state(tx, "ad_options", value); });
      log_line("advert options set to " + value);
    } else if (action == "reset") {
      BackendService::admin_reset(pool, value == "weekly");
      log_line(value + " reset done; every player is told once");
    }
    return 0;
  } catch (const std::exception& e) {
    return fail(std::string("admin ") + action + " failed: " + e.what());
  }
}

}  // namespace

// The order matters: parse, branch off to the admin commands, check the serving options, block
// signals, start the service, bind, then start the helper threads and serve. Exit status is 0
// after a normal stop or help, 2 for bad options or a failed start, 1 when the port cannot be
// bound.
int main(int argc, char** argv) {
  CLI::App app{"korvane-server: the Korvane web backend"};
  app.set_help_all_flag("--help-all");
  std::string listen = "127.0.0.1:8787";
  std::string db;
  HttpOptions http;
  http.workers = 0;  // chosen for the database below
  ServiceConfig config;
  bool insecure_http = false;
  std::string daily_reset = "00:00", weekly_reset = "monday 00:00", weekly_rewards;
  std::string words_file = std::string(KORVANE_DATA_DIR) + "/offensive_words.txt";
  std::size_t db_connections = 0;
  std::string boards = "memory", redis_prefix = "korvane:";
  std::vector<std::string> boards_read;
  int read_timeout_ms = 5000, write_timeout_ms = 5000, state_poll_ms = 1000;

  app.add_option("--listen", listen, "ADDR:PORT to listen on (port 0 picks a free one)");
  app.add_option("--db", db, "sqlite:PATH or postgresql://... (default: $KORVANE_SERVER_DB)");
  app.add_option("--cert", http.cert_file, "TLS certificate (PEM) for HTTPS")->check(CLI::ExistingFile);
  app.add_option("--key", http.key_file, "TLS private key (PEM) for HTTPS")->check(CLI::ExistingFile);
  app.add_flag("--insecure-http", insecure_http, "allow plain HTTP on a non-loopback address");
  app.add_option("--threads", http.threads, "HTTP event loops (default: one per core)")->check(CLI::Range(1, 256));
  app.add_option("--workers", http.workers,
                 "requests handled at once that wait on the database (default: 8 on SQLite, "
                 "--db-connections on PostgreSQL)")
      ->check(CLI::Range(1, 4096));
  app.add_option("--max-connections", http.max_connections, "open connections in all")
      ->check(CLI::Range(1, 10000000));
  app.add_option("--max-connections-per-address", http.max_connections_per_address,
                 "open connections from one client address")
      ->check(CLI::Range(1, 10000000));
  app.add_option("--db-connections", db_connections, "database connections (default 32)");
  app.add_option("--boards", boards,
                 "memory (this process, one server per database) or redis://HOST:PORT (shared by every node)");
  app.add_option("--boards-read", boards_read,
                 "redis://HOST:PORT of a replica of the --boards Redis that answers places and top lists "
                 "(repeatable; taken in turn)");
  // A CLI11 check returns an empty string to accept a value and the error text to refuse it.
  app.add_option("--redis-prefix", redis_prefix, "start of every Redis key of this service")
      ->check([](const std::string& p) { return p.empty() || p.size() > 64 ? "1 to 64 bytes" : ""; });
  app.add_option("--max-body", http.max_body_bytes, "largest request body in bytes")->check(CLI::Range(256, 1 << 24));
  app.add_option("--read-timeout-ms", read_timeout_ms, "time for a whole request to arrive")->check(CLI::Range(10, 600000));
  app.add_option("--write-timeout-ms", write_timeout_ms, "time for a whole answer to be taken")->check(CLI::Range(10, 600000));
  app.add_option("--keep-alive-s", http.keep_alive_seconds, "idle keep-alive timeout")->check(CLI::Range(1, 3600));
  app.add_option("--keep-alive-requests", http.keep_alive_max_requests, "requests per keep-alive connection")
      ->check(CLI::Range(1, 100000000));
  app.add_option("--rate-limit", http.rate_per_second, "requests per second per address (0 = off)")
      ->check(CLI::Range(0.0, 1e9));
  app.add_option("--rate-burst", http.rate_burst, "requests an address may send at once")->check(CLI::Range(1.0, 1e9));
  app.add_option("--daily-reset", daily_reset, "daily reset time, UTC, HH:MM");
  app.add_option("--weekly-reset", weekly_reset, "weekly reset, UTC, \"DAY HH:MM\"");
  app.add_option("--weekly-rewards", weekly_rewards, "tickets for the week's places 1,2,3 (e.g. 100,50,25)");
  app.add_option("--max-raise", config.max_raise, "largest raise of a ticket total by one upload")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1} << 40));
  app.add_option("--raises-per-minute", config.raises_per_minute, "ticket raises per player per minute (0 = no limit)")
      ->check(CLI::Range(0.0, 1e6));
  app.add_option("--raise-burst", config.raise_burst, "ticket raises a player may make at once")
      ->check(CLI::Range(1.0, 1e6));
  app.add_option("--top-count", config.top_count, "players in a top list")->check(CLI::Range(1, 1000));
  app.add_option("--offensive-words", words_file, "the offensive-word list, one word a line");
  app.add_option("--state-poll-ms", state_poll_ms, "how often resets and operator changes are checked")
      ->check(CLI::Range(10, 60000));

  auto* admin = app.add_subcommand("admin", "operator commands on the database");
  // --db is declared again on each subcommand and bound to the same variable, so it may stand
  // before or after the subcommand's name.
  admin->add_option("--db", db, "sqlite:PATH or postgresql://...");
  admin->require_subcommand(1);
  std::string event, ad_options, reset_kind;
  auto* set_event = admin->add_subcommand("set-event", "switch the seasonal event");
  set_event->add_option("event", event, "halloween|christmas|double|none")
      ->required()
      ->check(CLI::IsMember({"halloween", "christmas", "double", "none"}));
  set_event->add_option("--db", db, "sqlite:PATH or postgresql://...");
  auto* set_ads = admin->add_subcommand("set-ad-options", "set the advert options A|B|C|D|F");
  set_ads->add_option("options", ad_options, "four flags 0/1 and the reload period in seconds, joined by |")
      ->required();
  set_ads->add_option("--db", db, "sqlite:PATH or postgresql://...");
  auto* reset = admin->add_subcommand("reset", "start a new day or week now");
  reset->add_option("kind", reset_kind, "daily|weekly")->required()->check(CLI::IsMember({"daily", "weekly"}));
  reset->add_option("--db", db, "sqlite:PATH or postgresql://...");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CLI11 reports help requests as exceptions derived from ParseError, so both help handlers
    // must stand before the general one, or asking for help would end as an error with status 2.
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "korvane-server: %s\n", e.what());
    return 2;
  }

  if (db.empty()) {
    // The environment is read only when no --db was given, so the command line wins.
    if (const char* env = std::getenv("KORVANE_SERVER_DB")) db = env;
  }
  if (!is_database_address(db)) return fail("--db must be sqlite:PATH or postgresql://...");

  // Admin commands end here, before the address, TLS and reset options are examined and before any
  // server object exists.
  if (admin->parsed()) {
    if (set_event->parsed()) return run_admin(db, "set-event", event);
    if (set_ads->parsed()) {
      if (!is_ad_options(ad_options)) return fail("advert options must be A|B|C|D|F: four 0/1 flags and 1..3600");
      return run_admin(db, "set-ad-options", ad_options);
    }
    return run_admin(db, "reset", reset_kind);
  }

  if (!split_listen(listen, http.host, http.port)) return fail("--listen must be ADDR:PORT");
  // The two tests differ exactly when one file is given without the other. Past this line the
  // certificate alone tells whether TLS is on.
  if (http.cert_file.empty() != http.key_file.empty()) return fail("--cert and --key go together");
  const bool tls = !http.cert_file.empty();
  if (!tls && !is_loopback(http.host) && !insecure_http) {
    return fail("refusing plain HTTP on " + http.host + ": give --cert and --key, or --insecure-http");
  }
  const auto daily = ResetSchedule::parse_time(daily_reset);
  if (!daily) return fail("--daily-reset must be HH:MM");
  config.schedule.daily_minute = *daily;
  if (!config.schedule.set_weekly(weekly_reset)) return fail("--weekly-reset must be \"DAY HH:MM\"");
  // With no option given, config.weekly_rewards keeps the value ServiceConfig starts with.
  if (!weekly_rewards.empty()) {
    config.weekly_rewards = parse_rewards(weekly_rewards);
    if (!config.weekly_rewards) return fail("--weekly-rewards must be three numbers such as 100,50,25");
  }
  http.read_timeout = std::chrono::milliseconds(read_timeout_ms);
  http.write_timeout = std::chrono::milliseconds(write_timeout_ms);

  kv::NameRules rules;
  // A missing word list stops the start; the server does not run on with an empty one.
  if (!rules.load_offensive_words(words_file)) return fail("cannot read the offensive-word list " + words_file);

  // Signals are taken by one thread with sigwait, so every other thread
  // (the HTTP workers included) runs with them blocked.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // A new thread inherits the mask of the one creating it, so this must come before anything below
  // that may start threads. A thread left unblocked could take SIGTERM by its default action and
  // end the process without the orderly stop.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then fails with an error code, where the default
  // action would kill the whole process.
  signal(SIGPIPE, SIG_IGN);
  // Every connection is a descriptor: take what the system allows.
  rlimit files{};
  // Raising the soft limit up to the hard one needs no privilege. If it fails, the server goes on
  // with the limit it had.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Zero means the option was not given.
  const std::size_t pool_size = db_connections ? db_connections : 32;
  // http.workers may still be 0 here, as its default is chosen once the database is open, so the
  // pool size stands in for it: with no options 32 + 8 = 40 connections, with --workers 100 it is
  // 108. Each replica gets a pool as large as the primary's.
  if (boards != "memory") {
    const auto address = kv::redis::parse_address(boards);
    if (!address) return fail("--boards must be memory or redis://HOST:PORT");
    // One connection per worker and event loop that may ask at once.
    const std::size_t redis_size = (http.workers ? http.workers : pool_size) + 8;
    // The requests of all workers share a few round trips to each Redis.
    constexpr std::size_t redis_batches = 2;
    std::vector<std::shared_ptr<kv::redis::Pool>> replicas;
    for (const auto& text : boards_read) {
      const auto replica = kv::redis::parse_address(text);
      if (!replica) return fail("--boards-read must be redis://HOST:PORT");
      replicas.push_back(std::make_shared<kv::redis::Pool>(*replica, redis_size));
      replicas.back()->set_batching(redis_batches);
    }
    auto primary = std::make_shared<kv::redis::Pool>(*address, redis_size);
    primary->set_batching(redis_batches);
    config.boards = std::make_shared<RedisBoards>(primary, redis_prefix, log_line, std::move(replicas));
  } else if (!boards_read.empty()) {
    // Replicas without a Redis primary are refused, not silently ignored.
    return fail("--boards-read needs --boards redis://HOST:PORT");
  }
  std::shared_ptr<DatabasePool> pool;
  std::unique_ptr<BackendService> service;
  try {
    pool = std::make_shared<DatabasePool>(db, pool_size);
    service = std::make_unique<BackendService>(pool, config, rules, [] { return std::int64_t(std::time(nullptr)); },
                                               log_line);
    // Started before the front end binds, so a database or board failure ends the process before
    // clients can connect.
    service->start();
  } catch (const std::exception& e) {
    return fail(std::string("cannot start: ") + e.what());
  }

  // SQLite commits one group of writes at a time: a few workers feed it
  // best. PostgreSQL writes in parallel, one connection each.
  if (http.workers == 0) http.workers = pool->dialect() == Dialect::sqlite ? 8 : pool_size;
  HttpFrontEnd front(*service, http, log_line);
  // Bound before the two threads below exist: returning with a running std::thread not yet joined
  // would terminate the process.
  if (!front.bind()) return 1;

  // Atomic because the waiter reads it without stop_mutex, while the poller reads it with the
  // mutex held.
  std::atomic<bool> stopping{false};
  std::mutex stop_mutex;
  std::condition_variable stop_cv;
  std::thread poller([&] {
    std::string last_error;
    std::unique_lock lock(stop_mutex);
    // wait_for returns the predicate's value: false after a quiet interval, which runs one poll,
    // and true once stopping is set, which ends the loop at once instead of after the interval.
    while (!stop_cv.wait_for(lock, std::chrono::milliseconds(state_poll_ms), [&] { return stopping.load(); })) {
      // The database work runs unlocked so that the shutdown below can set `stopping` without
      // waiting for it.
      lock.unlock();
      try {
        service->refresh_state();
        pool->maintain();
        last_error.clear();
      } catch (const std::exception& e) {
        // A lasting failure is logged once, not at each poll. Success clears last_error, so the
        // same message is logged again if the trouble returns later.
        if (last_error != e.what()) log_line(std::string("cannot refresh the server state: ") + e.what());
        last_error = e.what();
      }
      lock.lock();
    }
  });
  std::thread waiter([&] {
    int sig = 0;
    // Works only because the signals are blocked in every thread; the first one to arrive is taken
    // here.
    sigwait(&signals, &sig);
    if (!stopping) log_line(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    front.stop();
  });

  // An IPv6 host gets its brackets back, "::1" becoming "[::1]", and the port is the one really
  // bound, which matters for --listen with port 0.
  log_line(std::string("listening on ") + (tls ? "https" : "http") + "://" +
           (http.host.find(':') != std::string::npos ? "[" + http.host + "]" : http.host) + ":" +
           std::to_string(front.port()) + " (" + describe_db(db) + ", " + std::to_string(service->ranked_players()) +
           " ranked players, " + service->boards().describe() + ", " + config.schedule.describe() + " UTC)");
  // Blocks until the front end stops, through the waiter or on its own.
  front.run();

  {
    // Set under the mutex so the change cannot fall between the poller's test and its sleep, where
    // the notification would be lost.
    std::lock_guard lock(stop_mutex);
    stopping = true;
  }
  stop_cv.notify_all();
  poller.join();
  // `stopping` is already true, so this signal is not logged as a stop request. Both threads use
  // locals of main and must be joined before it returns.
  pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter if the server ended on its own
  waiter.join();
  log_line("stopped");
  return 0;
}
