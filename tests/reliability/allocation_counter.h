#pragma once

#include <cstdint>

// Counts heap allocations made while counting is on: every global operator new and new[]
// of the process, and every malloc, calloc, realloc and aligned allocation (through the
// sanitizer's allocator hooks in sanitizer builds, through wrappers of the C library's
// allocator otherwise). Linking allocation_counter.cpp into a test installs it.
namespace allocation_counter {

void start();            // counts from zero on
void stop();             // counting off; the counts stay
uint64_t newCalls();     // operator new and new[] while counting
uint64_t mallocCalls();  // C allocator calls while counting (operator new's own included)
bool countsMalloc();     // false where the C allocator could not be hooked

}  // namespace allocation_counter
