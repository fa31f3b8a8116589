/*
 * Replaces the process's global operator new and delete, and either hooks the sanitizer's malloc
 * or defines the C allocation functions itself. Each counted entry point first notes the call,
 * then passes the request on to the real allocator. Two atomic counters and one switch are shared
 * by all threads. A test calls start(), runs the code under test, calls stop() and then reads the
 * totals.
 */
#include "reliability/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUELVANTA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELVANTA_UNDER_ASAN 1
#endif
#endif

namespace {

// Constant-initialized, so allocations made before main already find the switch off. Relaxed order
// is enough: the counters guard no other data.
std::atomic<bool> counting{false};
std::atomic<uint64_t> newCount{0};
std::atomic<uint64_t> mallocCount{0};

void noteNew() {
  if (counting.load(std::memory_order_relaxed)) newCount.fetch_add(1, std::memory_order_relaxed);
}

void noteMalloc() {
  if (counting.load(std::memory_order_relaxed)) mallocCount.fetch_add(1, std::memory_order_relaxed);
}

// The malloc here is counted too: one operator new and one direct malloc give newCalls 1 and
// mallocCalls 2. Zero bytes become one, since malloc(0) may return null, which would be taken for
// failure.
void* allocateOrThrow(std::size_t n) {
  noteNew();
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return allocateOrThrow(n); }
void* operator new[](std::size_t n) { return allocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  noteNew();
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  noteNew();
  return std::malloc(n == 0 ? 1 : n);
}
// Memory from the operators above comes from malloc, so it must go back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#ifdef QUELVANTA_UNDER_ASAN
// The sanitizer owns malloc; its hooks see every allocation it serves.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void mallocHook(const volatile void*, std::size_t) { noteMalloc(); }
void freeHook(const volatile void*) {}
// Installed during static initialization; a zero return means the hooks were not taken, and
// countsMalloc() then reports false.
const bool hooked = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
}  // namespace
#else
// Wrappers over the C library's own entry points, which this executable's definitions
// replace for the whole process.
extern "C" {
// glibc's internal names: calling malloc inside the malloc below would recurse forever.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
  noteMalloc();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  noteMalloc();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  noteMalloc();
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  noteMalloc();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  noteMalloc();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  noteMalloc();
  void* p = __libc_memalign(alignment, n);
  // Failure is returned as a code, and *out keeps its old value.
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}
namespace {
const bool hooked = true;
}  // namespace
#endif

namespace allocation_counter {

// Zeroes first and switches on last, so that no call counted after the switch is wiped.
void start() {
  newCount = 0;
  mallocCount = 0;
  counting = true;
}
void stop() { counting = false; }
uint64_t newCalls() { return newCount; }
uint64_t mallocCalls() { return mallocCount; }
bool countsMalloc() { return hooked; }

}  // namespace allocation_counter
