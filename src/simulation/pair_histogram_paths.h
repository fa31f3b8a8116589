#pragma once

struct State;

// The ways countPairSeparations can count, named so that tests reach every one on any
// machine; the program itself takes the fastest the processor has. All give the same counts.

enum class PairHistogramPath {
  plain,        // one sample at a time, on every processor
  sse2Vectors,  // 2-wide vectors, on every x86-64
  avxVectors,   // 4-wide vectors, on x86-64 processors with AVX
  wasmVectors,  // 2-wide vectors, in WebAssembly (its SIMD, which browsers since 2021 run)
};

// Whether this build and this processor can run path.
bool pairHistogramPathAvailable(PairHistogramPath path);

// The path countPairSeparations takes here.
PairHistogramPath selectedPairHistogramPath();

// countPairSeparations through the given path, which must be available.
void countPairSeparationsThrough(State& state, PairHistogramPath path);
