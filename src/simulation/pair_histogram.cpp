#include "simulation/pair_histogram.h"

#include <cstdint>

#include "frame/state.h"
#include "simulation/pair_histogram_paths.h"

// The vector paths exist only where the compiler targets x86-64 or WebAssembly; every other
// processor (aarch64) counts on the plain path.
#if defined(__x86_64__)
#include <emmintrin.h>
#include <immintrin.h>
#define QUELVANTA_X86_VECTORS 1
#else
#define QUELVANTA_X86_VECTORS 0
#endif
#if defined(__wasm__)
#include <wasm_simd128.h>
#define QUELVANTA_WASM_VECTORS 1
#else
#define QUELVANTA_WASM_VECTORS 0
#endif

namespace {

// Consecutive samples of one row mostly fall into the same bin, so a single table would
// chain every increment on the one before it through memory. Each of the kernels' lanes
// counts into a table of its own instead; the tables are summed once per step.
constexpr int32_t partialTables = 8;
// 60 bins, then slot 60, which takes the samples that are not counted and is never summed.
constexpr int32_t tableStride = 64;
static_assert(tableStride > histogramBins, "each table needs its discard slot");

using PartialCounts = int32_t[partialTables * tableStride];

// The straightforward sample: the plain path takes every one, the vector paths the tail of a
// row that fills no whole batch.
inline void countOne(const double* row, double origin, int32_t j, int32_t* table) {
  double d = row[j] - origin;
  if (d < 0) d = -d;
  if (d < histogramBins) table[static_cast<int32_t>(d)] += 1;
}

// One sample at a time; consecutive samples go to consecutive tables, as the vector lanes do.
void countRowsPlain(const double* values, int32_t rows, PartialCounts& counts) {
  for (int32_t i = 0; i < rows; i++) {
    const double* row = values + i;
    for (int32_t j = 0; j < rows; j++)
      countOne(row, values[i], j, counts + (j % partialTables) * tableStride);
  }
}

#if QUELVANTA_X86_VECTORS
inline void countPair(PartialCounts& counts, uint64_t slots) {
  counts[static_cast<uint32_t>(slots)] += 1;
  counts[static_cast<uint32_t>(slots >> 32)] += 1;
}

// Eight separations of a row, in two 4-wide vectors, into their slots. Each separation is
// compared with 60 as a double before any conversion: the vector minimum keeps d only where
// d < 60 and gives its second operand, 60.0, for 60 or more and for not-a-number, so a
// sample that is not counted lands in the discard slot and no out-of-range double is ever
// converted.
__attribute__((target("avx"), always_inline)) inline void countBatchWide(__m256d d0, __m256d d1,
                                                                         PartialCounts& counts) {
  const __m256d limit = _mm256_set1_pd(static_cast<double>(histogramBins));
  const __m128i lowTables = _mm_setr_epi32(0, tableStride, 2 * tableStride, 3 * tableStride);
  const __m128i highTables =
      _mm_setr_epi32(4 * tableStride, 5 * tableStride, 6 * tableStride, 7 * tableStride);
  const __m128i slots0 = _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(d0, limit)), lowTables);
  const __m128i slots1 = _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(d1, limit)), highTables);
  // Two slots per 64-bit move; the slots are small and non-negative.
  countPair(counts, static_cast<uint64_t>(_mm_cvtsi128_si64(slots0)));
  countPair(counts, static_cast<uint64_t>(_mm_extract_epi64(slots0, 1)));
  countPair(counts, static_cast<uint64_t>(_mm_cvtsi128_si64(slots1)));
  countPair(counts, static_cast<uint64_t>(_mm_extract_epi64(slots1, 1)));
}

__attribute__((target("avx"))) void countRowsWide(const double* values, int32_t rows, PartialCounts& counts) {
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m256d lowLanes = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
  const __m256d highLanes = _mm256_setr_pd(4.0, 5.0, 6.0, 7.0);
  const __m256d allBits = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const int32_t batches = rows / 8;
  // The last partial batch of each row: the lanes past the row are neither read (masked
  // load) nor counted (all bits set is a not-a-number, which goes to the discard slot).
  const __m256d tail = _mm256_set1_pd(static_cast<double>(rows - 8 * batches));
  const __m256d inTail0 = _mm256_cmp_pd(lowLanes, tail, _CMP_LT_OQ);
  const __m256d inTail1 = _mm256_cmp_pd(highLanes, tail, _CMP_LT_OQ);
  const __m256d pastTail0 = _mm256_andnot_pd(inTail0, allBits);
  const __m256d pastTail1 = _mm256_andnot_pd(inTail1, allBits);
  for (int32_t i = 0; i < rows; i++) {
    const double* row = values + i;
    const __m256d origin = _mm256_set1_pd(values[i]);
    int32_t j = 0;
    for (int32_t batch = 0; batch < batches; batch++, j += 8) {
      const __m256d d0 = _mm256_andnot_pd(signBit, _mm256_sub_pd(_mm256_loadu_pd(row + j), origin));
      const __m256d d1 = _mm256_andnot_pd(signBit, _mm256_sub_pd(_mm256_loadu_pd(row + j + 4), origin));
      countBatchWide(d0, d1, counts);
    }
    if (j < rows) {
      const __m256d v0 = _mm256_maskload_pd(row + j, _mm256_castpd_si256(inTail0));
      const __m256d v1 = _mm256_maskload_pd(row + j + 4, _mm256_castpd_si256(inTail1));
      const __m256d d0 = _mm256_or_pd(_mm256_andnot_pd(signBit, _mm256_sub_pd(v0, origin)), pastTail0);
      const __m256d d1 = _mm256_or_pd(_mm256_andnot_pd(signBit, _mm256_sub_pd(v1, origin)), pastTail1);
      countBatchWide(d0, d1, counts);
    }
  }
}

// The same batches on the vector unit every x86-64 has: four 2-wide vectors.
void countRowsNarrow(const double* values, int32_t rows, PartialCounts& counts) {
  const __m128d signBit = _mm_set1_pd(-0.0);
  const __m128d limit = _mm_set1_pd(static_cast<double>(histogramBins));
  const __m128i tables[4] = {_mm_setr_epi32(0, tableStride, 0, 0),
                             _mm_setr_epi32(2 * tableStride, 3 * tableStride, 0, 0),
                             _mm_setr_epi32(4 * tableStride, 5 * tableStride, 0, 0),
                             _mm_setr_epi32(6 * tableStride, 7 * tableStride, 0, 0)};
  alignas(16) int32_t slots[4][4];
  for (int32_t i = 0; i < rows; i++) {
    const double* row = values + i;
    const double originValue = values[i];
    const __m128d origin = _mm_set1_pd(originValue);
    int32_t j = 0;
    for (; j + 8 <= rows; j += 8) {
      for (int32_t v = 0; v < 4; v++) {
        const __m128d d = _mm_andnot_pd(signBit, _mm_sub_pd(_mm_loadu_pd(row + j + 2 * v), origin));
        const __m128d kept = _mm_min_pd(d, limit);
        _mm_store_si128(reinterpret_cast<__m128i*>(slots[v]),
                        _mm_add_epi32(_mm_cvttpd_epi32(kept), tables[v]));
      }
      for (int32_t v = 0; v < 4; v++) {
        counts[slots[v][0]] += 1;
        counts[slots[v][1]] += 1;
      }
    }
    for (; j < rows; j++) countOne(row, originValue, j, counts);
  }
}

#endif  // QUELVANTA_X86_VECTORS

#if QUELVANTA_WASM_VECTORS
// Four separations in two 2-wide vectors, converted into the slots of four lanes' tables.
// WebAssembly's pseudo-minimum pmin(limit, d) is d < limit ? d : limit, so 60 or more and
// not-a-number become 60.0, as on x86-64, and the saturating conversion only ever sees 0 to 60.
__attribute__((target("simd128"), always_inline)) inline v128_t slotsOfFour(v128_t d0, v128_t d1,
                                                                            v128_t tables) {
  const v128_t limit = wasm_f64x2_splat(static_cast<double>(histogramBins));
  const v128_t s0 = wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_pmin(limit, d0));
  const v128_t s1 = wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_pmin(limit, d1));
  return wasm_i32x4_add(wasm_i32x4_shuffle(s0, s1, 0, 1, 4, 5), tables);
}

__attribute__((target("simd128"), always_inline)) inline v128_t separations(const double* at, v128_t origin) {
  return wasm_f64x2_abs(wasm_f64x2_sub(wasm_v128_load(at), origin));
}

// The same batches of eight in WebAssembly's vectors; the tail of a row one sample at a time.
__attribute__((target("simd128"))) void countRowsWasm(const double* values, int32_t rows,
                                                      PartialCounts& counts) {
  const v128_t lowTables = wasm_i32x4_make(0, tableStride, 2 * tableStride, 3 * tableStride);
  const v128_t highTables =
      wasm_i32x4_make(4 * tableStride, 5 * tableStride, 6 * tableStride, 7 * tableStride);
  for (int32_t i = 0; i < rows; i++) {
    const double* row = values + i;
    const double originValue = values[i];
    const v128_t origin = wasm_f64x2_splat(originValue);
    int32_t j = 0;
    for (; j + 8 <= rows; j += 8) {
      const v128_t low =
          slotsOfFour(separations(row + j, origin), separations(row + j + 2, origin), lowTables);
      const v128_t high =
          slotsOfFour(separations(row + j + 4, origin), separations(row + j + 6, origin), highTables);
      counts[wasm_i32x4_extract_lane(low, 0)] += 1;
      counts[wasm_i32x4_extract_lane(low, 1)] += 1;
      counts[wasm_i32x4_extract_lane(low, 2)] += 1;
      counts[wasm_i32x4_extract_lane(low, 3)] += 1;
      counts[wasm_i32x4_extract_lane(high, 0)] += 1;
      counts[wasm_i32x4_extract_lane(high, 1)] += 1;
      counts[wasm_i32x4_extract_lane(high, 2)] += 1;
      counts[wasm_i32x4_extract_lane(high, 3)] += 1;
    }
    for (; j < rows; j++) countOne(row, originValue, j, counts + (j % partialTables) * tableStride);
  }
}
#endif  // QUELVANTA_WASM_VECTORS

bool processorHasAvx() {
#if QUELVANTA_X86_VECTORS
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
#else
  return false;
#endif
}

PairHistogramPath fastestPath() {
  if (processorHasAvx()) return PairHistogramPath::avxVectors;
  if (QUELVANTA_WASM_VECTORS) return PairHistogramPath::wasmVectors;
  return QUELVANTA_X86_VECTORS ? PairHistogramPath::sse2Vectors : PairHistogramPath::plain;
}

}  // namespace

bool pairHistogramPathAvailable(PairHistogramPath path) {
  switch (path) {
    case PairHistogramPath::plain:
      return true;
    case PairHistogramPath::sse2Vectors:
      return QUELVANTA_X86_VECTORS;
    case PairHistogramPath::avxVectors:
      return processorHasAvx();
    case PairHistogramPath::wasmVectors:
      return QUELVANTA_WASM_VECTORS;
  }
  return false;
}

PairHistogramPath selectedPairHistogramPath() {
  static const PairHistogramPath path = fastestPath();
  return path;
}

void countPairSeparations(State& state) { countPairSeparationsThrough(state, selectedPairHistogramPath()); }

void countPairSeparationsThrough(State& state, PairHistogramPath path) {
  const int32_t halfLess = state.particleCount / 2 - 1;
  const double* positions = state.positions.storage;
  FixedArray<int32_t>& histogram = state.histogram;
  // The pairs include each particle with itself (j = 0) and leave the last particles out.
  // One step adds at most 499 * 499 counts, so a step's own counts fit in int32.
  PartialCounts counts = {};
  if (halfLess > 0) {
    switch (path) {
#if QUELVANTA_X86_VECTORS
      case PairHistogramPath::avxVectors:
        countRowsWide(positions, halfLess, counts);
        break;
      case PairHistogramPath::sse2Vectors:
        countRowsNarrow(positions, halfLess, counts);
        break;
#endif
#if QUELVANTA_WASM_VECTORS
      case PairHistogramPath::wasmVectors:
        countRowsWasm(positions, halfLess, counts);
        break;
#endif
      default:
        countRowsPlain(positions, halfLess, counts);
        break;
    }
  }
  // The step's own counts, table by table (a loop the compiler vectorises), fit in int32.
  int32_t stepCounts[histogramBins] = {};
  for (int32_t table = 0; table < partialTables; table++) {
    for (int32_t bin = 0; bin < histogramBins; bin++) stepCounts[bin] += counts[table * tableStride + bin];
  }
  // The sum with what the bins already hold saturates, since a hidden window may not empty them.
  for (int32_t bin = 0; bin < histogramBins; bin++) {
    const int64_t sum = static_cast<int64_t>(histogram[bin]) + stepCounts[bin];
    histogram[bin] = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
  }
}

void clearHistogram(State& state) {
  for (int32_t bin = 0; bin < histogramBins; bin++) state.histogram[bin] = 0;
}
