/*
 * Runs the registered benchmarks through a console reporter that also remembers their times by
 * name, then prints a table of the requested pairs. The reporter must have seen all runs before
 * the pairs are looked up, so the table comes last. A pair with a missing benchmark, for instance
 * one left out by a filter, is skipped without a message. A missed goal shows only in the table
 * and does not change the exit code.
 */
#include "compare.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace kv::bench {

namespace {

// Keeps each benchmark's real time per iteration (the median when repeated)
// while the console shows the usual table.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      // The run name carries no aggregate suffix, so repetitions and their median share one entry.
      // Repetitions of 9, 14 and 10 leave 14 here until the median, 10, replaces it.
      auto& entry = times_[run.run_name.str()];
      // A median beats a single repetition of the same benchmark.
      if (median || !entry.from_median)
        entry = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), benchmark::GetTimeUnitString(run.time_unit), median};
    }
    // The base class still has to be called, since it prints the usual table.
    ConsoleReporter::ReportRuns(runs);
  }
  struct Time {
    double value = 0;
    double cpu = 0;
    const char* unit = "";
    bool from_median = false;
  };
  const std::map<std::string, Time>& times() const { return times_; }

 private:
  std::map<std::string, Time> times_;
};

}  // namespace

int run_and_compare(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const auto& times = collector.times();
  // Missing names read as absent; a name left empty subtracts nothing.
  auto time_of = [&](const std::string& name, bool cpu, double& value, const char*& unit) {
    if (name.empty()) return true;
    auto it = times.find(name);
    if (it == times.end()) return false;
    value = cpu ? it->second.cpu : it->second.value;
    unit = it->second.unit;
    return true;
  };
  bool printed_header = false;
  for (const Comparison& c : comparisons) {
    double ours = 0, bare = 0, ours_without = 0, bare_without = 0;
    const char* unit = "";
    const char* bare_unit = "";
    const char* ignored = "";
    // An empty baseline name counts as found and leaves its value at 0, while a baseline that is
    // named but did not run drops the whole pair.
    if (c.ours.empty() || c.bare.empty() || !time_of(c.ours, c.cpu, ours, unit) ||
        !time_of(c.bare, c.cpu, bare, bare_unit) || !time_of(c.ours_without, c.cpu, ours_without, ignored) ||
        !time_of(c.bare_without, c.cpu, bare_without, ignored))
      continue;
    // Figures are subtracted and divided as reported, without converting units, so the benchmarks
    // of a pair must share one time unit. With 12 less 2 against 9 less 1, the ratio is 10 / 8 =
    // 1.25, which meets a goal of 1.5.
    ours -= ours_without;
    bare -= bare_without;
    // Noise can make the baseline as large as the figure itself, and then no ratio makes sense.
    if (bare <= 0) continue;
    if (!printed_header) {
      std::printf("\n%-52s %12s %12s %7s %6s\n", "ours vs bare", "ours", "bare", "ratio", "goal");
      printed_header = true;
    }
    const double ratio = ours / bare;
    const std::string label = c.ours + (c.cpu ? " (cpu)" : "");
    std::printf("%-52s %9.2f %-2s %9.2f %-2s %7.2f ", label.c_str(), ours, unit, bare, bare_unit, ratio);
    if (c.goal > 0)
      std::printf("%6.2f %s\n", c.goal, ratio <= c.goal ? "met" : "MISSED");
    else
      std::printf("%6s\n", "-");
  }
  return 0;
}

}  // namespace kv::bench
