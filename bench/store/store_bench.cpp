// One frame of store traffic: 1,000 counter increments (read, add one,
// write back) followed by the end-of-frame commit, on a real store file.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store.h"

namespace {

class StoreFile {
 public:
  StoreFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    auto opened = kv::Store::open(dir_ / kv::Store::kFileName);
    if (opened) store_ = std::move(opened.store);
  }
  ~StoreFile() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  kv::Store* get() { return store_.get(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<kv::Store> store_;
};

// range(0) distinct keys share the 1,000 increments of each frame.
void BM_FrameOfCounterIncrements(benchmark::State& state) {
  StoreFile file;
  kv::Store* store = file.get();
  if (!store) {
    state.SkipWithError("cannot open a store file");
    return;
  }
  std::vector<std::string> keys;
  for (int i = 0; i < state.range(0); ++i) keys.push_back("used_ship" + std::to_string(i));
  for (const auto& key : keys) store->set_int(key, 0);
  store->end_frame();

  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
      store->set_int(key, store->get_int(key) + 1);
    }
    if (!store->end_frame()) state.SkipWithError("commit failed");
  }
  state.counters["increments/s"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOfCounterIncrements)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The read and write side alone, without a commit (what the frame's game
// code pays per increment).
void BM_IncrementWithoutCommit(benchmark::State& state) {
  auto store = kv::Store::in_memory();
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back("boss" + std::to_string(i) + "_record");
  for (const auto& key : keys) store->set_int(key, 0);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    store->set_int(key, store->get_int(key) + 1);
  }
}
BENCHMARK(BM_IncrementWithoutCommit);

}  // namespace

BENCHMARK_MAIN();
