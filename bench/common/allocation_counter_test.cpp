#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "allocation_counter.h"

namespace {

// Every form of the global new is counted and pairs with its delete; the
// sanitizer build reports a form that reaches another allocator.
TEST(AllocationCounter, EveryFormOfNewIsCountedAndReleasedByItsDelete) {
  // Direct calls, which the optimiser may not fold away as it may a new-expression.
  long before = kv::bench::allocations();
  void* volatile p = ::operator new(16);
  ::operator delete(p);
  p = ::operator new[](16);
  ::operator delete[](p);
  p = ::operator new(16, std::nothrow);
  ::operator delete(p, std::nothrow);
  p = ::operator new[](16, std::nothrow);
  ::operator delete[](p, std::nothrow);
  p = ::operator new(16);
  ::operator delete(p, std::size_t{16});
  EXPECT_EQ(kv::bench::allocations() - before, 5);

  // std::stable_sort takes its buffer through the nothrow form.
  std::vector<std::unique_ptr<int>> values;
  for (int i = 0; i < 64; ++i) values.push_back(std::make_unique<int>((i * 37) % 64));
  before = kv::bench::allocations();
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return *a < *b; });
  EXPECT_GT(kv::bench::allocations(), before);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), [](const auto& a, const auto& b) { return *a < *b; }));
}

}  // namespace
