// Preloaded into the real program by release_order_window_test: writes, to the file named by
// QUELVANTA_RELEASE_LOG, the State's tables in the order they are made and then in the order
// they are released. A table is known by its allocation: the State's five come as five array
// allocations in a row of their sizes (positions, gradients, noiseSamples, wellOffsets,
// histogram), the random source's comes later, as the first of its size.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/state.h"

namespace {

constexpr int tableCount = 6;
const char* const names[tableCount] = {"positions",   "gradients", "noiseSamples",
                                       "wellOffsets", "histogram", "shuffleTable"};
constexpr std::size_t sizes[tableCount] = {
    sizeof(double) * maxParticleCount, sizeof(double) * maxParticleCount, sizeof(double) * maxParticleCount,
    sizeof(double) * maxWellCount,     sizeof(int32_t) * histogramBins,   sizeof(int32_t) * shuffleTableSize};

void* tables[tableCount];
bool stateTablesFound = false;
bool releaseBegun = false;
// The last five array allocations, to find the State's run among them.
struct Allocation {
  std::size_t size;
  void* storage;
};
Allocation recent[5];
int recentCount = 0;

// Plain writes, nothing allocated: the releases run while the process ends.
void note(const char* text) {
  const char* path = std::getenv("QUELVANTA_RELEASE_LOG");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  const ssize_t written = write(fd, text, std::strlen(text));
  (void)written;
  close(fd);
}

void noteAllocation(std::size_t size, void* storage) {
  if (stateTablesFound) {
    if (tables[5] == nullptr && size == sizes[5]) {
      tables[5] = storage;
      note(" shuffleTable");
    }
    return;
  }
  if (recentCount == 5) {
    for (int i = 0; i < 4; i++) recent[i] = recent[i + 1];
    recentCount = 4;
  }
  recent[recentCount++] = {size, storage};
  if (recentCount < 5) return;
  for (int i = 0; i < 5; i++) {
    if (recent[i].size != sizes[i]) return;
  }
  stateTablesFound = true;
  note("made:");
  for (int i = 0; i < 5; i++) {
    tables[i] = recent[i].storage;
    note(" ");
    note(names[i]);
  }
}

void noteRelease(void* storage) {
  if (storage == nullptr) return;
  for (int i = 0; i < tableCount; i++) {
    if (tables[i] != storage) continue;
    if (!releaseBegun) note("\nreleased:");
    releaseBegun = true;
    note(" ");
    note(names[i]);
  }
}

void* allocate(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new[](std::size_t n) {
  void* p = allocate(n);
  noteAllocation(n, p);
  return p;
}
void operator delete[](void* p) noexcept {
  noteRelease(p);
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  noteRelease(p);
  std::free(p);
}
