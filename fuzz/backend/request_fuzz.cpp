// Feeds arbitrary request bodies to every script: the first byte picks the
// script, the rest is the URL-encoded body. Anything may be refused, but
// nothing may crash, and every answer must be one the protocol allows.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "backend_service.h"

using namespace kv::backend;

namespace {

BackendService& service() {
  static std::unique_ptr<BackendService> s = [] {
    // A file, since the writer and the readers are separate connections.
    static char dir[] = "/tmp/korvane-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(dir); });
    auto pool = std::make_shared<DatabasePool>(std::string("sqlite:") + dir + "/fuzz.db", 1);
    kv::NameRules rules;
    rules.load_offensive_words(std::string(KORVANE_DATA_DIR) + "/offensive_words.txt");
    auto svc = std::make_unique<BackendService>(
        pool, ServiceConfig{}, rules, [] { return std::int64_t{1798027200}; }, [](const std::string&) {});
    svc->start();
    // A known player, so the fuzzer reaches past the unknown-tag answers.
    Form join;
    join.add("tag", "t");
    join.add("name", "Fuzzer1");
    svc->handle("u_users.php", join);
    return svc;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& scripts = BackendService::scripts();
  const std::string& script = scripts[data[0] % scripts.size()];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  const auto form = parse_urlencoded(body, FormLimits{}, &error);
  if (!form) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const Answer answer = service().handle(script, *form);
  const int s = answer.status;
  if (s != 200 && s != 400 && s != 404 && s != 409) std::abort();
  if (s == 200 && answer.body.empty()) std::abort();
  return 0;
}
