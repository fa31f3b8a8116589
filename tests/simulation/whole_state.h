#pragma once

// Every byte of a State, variable by variable in the order of the state's list
// (QUELVANTA_STATE in frame/state.h), to compare and hash whole states. The random source's
// table counts as its 32 zeros before it exists.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "frame/state.h"

namespace whole_state {

template <typename T>
void append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void append(std::string& out, const FixedArray<T>& table) {
  append(out, table.count);
  out.append(reinterpret_cast<const char*>(table.storage), sizeof(T) * static_cast<size_t>(table.count));
}

// The random source's table, or what it holds at its creation while it does not exist yet.
template <typename T>
void appendLazy(std::string& out, const std::unique_ptr<FixedArray<T>>& table, int32_t capacity) {
  if (table != nullptr) return append(out, *table);
  append(out, capacity);
  out.append(sizeof(T) * static_cast<size_t>(capacity), '\0');
}

// visit(name, bytes) for every variable of the state, in the list's order.
template <typename Visit>
void forEachVariable(const State& state, Visit visit) {
#define QUELVANTA_VISIT_VALUE(type, name, atLoad) \
  {                                               \
    std::string bytes;                            \
    append(bytes, state.name);                    \
    visit(#name, bytes);                          \
  }
#define QUELVANTA_VISIT_LAZY_TABLE(type, name, capacity) \
  {                                                      \
    std::string bytes;                                   \
    appendLazy(bytes, state.name, capacity);             \
    visit(#name, bytes);                                 \
  }
  QUELVANTA_STATE(QUELVANTA_VISIT_VALUE, QUELVANTA_VISIT_VALUE, QUELVANTA_VISIT_LAZY_TABLE)
#undef QUELVANTA_VISIT_VALUE
#undef QUELVANTA_VISIT_LAZY_TABLE
}

// The whole state's bytes, but for the variables named in leftOut.
inline std::string snapshot(const State& state, std::initializer_list<const char*> leftOut = {}) {
  std::string s;
  forEachVariable(state, [&](const char* name, const std::string& bytes) {
    for (const char* out : leftOut) {
      if (std::strcmp(name, out) == 0) return;
    }
    s += bytes;
  });
  return s;
}

// FNV-1a over bytes, from a running hash.
inline uint64_t fnv1a(const void* data, size_t size, uint64_t hash = 14695981039346656037ull) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// The hash the golden runs pin.
inline uint64_t hash(const State& state) {
  const std::string s = snapshot(state);
  return fnv1a(s.data(), s.size());
}

}  // namespace whole_state
