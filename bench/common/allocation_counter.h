#pragma once

// Counts heap allocations made through the global operator new of a
// benchmark binary that links korvane_bench_alloc, so a benchmark can report
// how many allocations its steady-state frame makes.
namespace kv::bench {

long allocations();

}  // namespace kv::bench
