#pragma once

#include <string>
#include <vector>

// Runs a benchmark binary's benchmarks and then prints, for each pair, our
// figure beside the bare program doing the same work, and their ratio
// against the goal. With --benchmark_repetitions the medians are compared.
namespace kv::bench {

struct Comparison {
  std::string ours;  // benchmark names as registered
  std::string bare;
  double goal = 0;   // the ratio we hold ourselves to; 0: none
  // When set, these are subtracted first: the figures are then the cost of
  // what a frame adds to the same frame without it.
  std::string ours_without;
  std::string bare_without;
  bool cpu = false;  // compare the CPU time of the benchmark's thread, not real time
};

int run_and_compare(int argc, char** argv, const std::vector<Comparison>& comparisons);

}  // namespace kv::bench
