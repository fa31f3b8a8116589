#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/keyboard.h"
#include "frame/program.h"
#include "frame/state.h"

// The tables are released once each at exit, in the reverse order of their creation: the
// random source's table first (created by the first draw, after the others), then histogram,
// wellOffsets, noiseSamples, gradients and positions. The global allocation functions of this
// test record every release of a table's storage on standard error. The State below stands
// for the native program's one, made during static initialisation and released at exit
// (release_order_window_test watches the real program's).

namespace {

struct Watched {
  const char* name;
  const void* storage;
};
Watched watched[6];
int watchedCount = 0;

void watch(const char* name, const void* storage) { watched[watchedCount++] = {name, storage}; }

// Called while the process ends: plain writes, nothing allocated.
void noteRelease(const void* p) {
  for (int i = 0; i < watchedCount; i++) {
    if (watched[i].storage != p) continue;
    const ssize_t written = write(2, " ", 1) + write(2, watched[i].name, std::strlen(watched[i].name));
    (void)written;
  }
}

void* allocate(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept {
  noteRelease(p);
  std::free(p);
}
void operator delete[](void* p) noexcept {
  noteRelease(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  noteRelease(p);
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  noteRelease(p);
  std::free(p);
}

namespace {

State programState;

// Esc after start-up, as the window would deliver it.
TEST(ReleaseAtExit, EveryTableOnceInTheReverseOrderOfCreation) {
  EXPECT_EXIT(
      {
        core::start(programState);
        watch("shuffleTable", programState.shuffleTable->storage);
        watch("histogram", programState.histogram.storage);
        watch("wellOffsets", programState.wellOffsets.storage);
        watch("noiseSamples", programState.noiseSamples.storage);
        watch("gradients", programState.gradients.storage);
        watch("positions", programState.positions.storage);
        const ssize_t written = write(2, "released:", 9);
        (void)written;
        keyboard(programState, 27, 0, 0);
      },
      ::testing::ExitedWithCode(0),
      "^released: shuffleTable histogram wellOffsets noiseSamples gradients positions$");
}

}  // namespace
