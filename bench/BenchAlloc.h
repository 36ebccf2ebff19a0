// Counting of heap allocations: every malloc-family call of the process goes
// through the counters in BenchAlloc.cpp (operator new reaches them through
// malloc), so a benchmark can tell how many blocks a call asked for.
#pragma once

#include <cstdint>

namespace bench {

// Blocks requested since the program started.
std::uint64_t AllocationCount();

// Counts the blocks requested while it lives.
class AllocationScope {
public:
    AllocationScope() : m_start(AllocationCount()) {}
    std::uint64_t Count() const { return AllocationCount() - m_start; }

private:
    std::uint64_t m_start;
};

// Aborts when the hook does not see allocations made with new and by a
// std::vector: a count of 0 must mean "nothing allocated", never "not seen".
void CheckAllocationHook();

}  // namespace bench
