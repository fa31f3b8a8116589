#pragma once

#include <cstdint>

// A table whose size is fixed when it is created. Element access does no bounds test:
// every caller keeps 0 <= index < count. Entries start at zero, so no entry is ever read
// before it holds a defined value.
template <typename T>
class FixedArray {
 public:
  explicit FixedArray(int32_t n) : count(n), storage(new T[n]()) {}
  ~FixedArray() { delete[] storage; }

  FixedArray(const FixedArray&) = delete;
  FixedArray& operator=(const FixedArray&) = delete;

  T& operator[](int32_t index) { return storage[index]; }
  const T& operator[](int32_t index) const { return storage[index]; }

  const int32_t count;  // capacity given at creation
  T* const storage;     // owned block of count elements
};
