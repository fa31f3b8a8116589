#pragma once

#include <cstdint>
#include <memory>

#include "frame/fixed_array.h"

// The simulation state as one value. Every variable is named once, in QUELVANTA_STATE below,
// in the order a State creates it; struct State is made from that list, and every operation
// of the core works on the State it is given. Tests take their snapshots, hashes and
// comparisons from the same list, so a variable added there is created, hashed and compared.

constexpr int32_t maxParticleCount = 1000;  // room of the particle tables; key N caps there
constexpr int32_t maxWellCount = 1024;      // room of wellOffsets; key M caps there
constexpr int32_t histogramBins = 60;
constexpr int32_t shuffleTableSize = 32;
constexpr int32_t textBufferSize = 100;

// The values every run starts from.
namespace load {
constexpr int32_t wellCount = 4;
constexpr double wellSpacing = 10.0;
constexpr double plotScaleY = 0.035;
constexpr int32_t particleCount = maxParticleCount;
constexpr double timeStep = 0.002;
constexpr double friction = 0.1;
constexpr int32_t randomSeed = 121;
constexpr double noiseLevel = 0.0;
constexpr double wellDepth = 0.0;
constexpr double irregularity = 0.0;
constexpr int32_t secondSeed = 123456789;
}  // namespace load

struct State;

// Formulas of the derived values, each evaluated exactly as written (state.cpp).
double noiseAmplitudeFormula(const State& s);  // pow(((timeStep + timeStep) * noiseLevel) / friction, 0.5)
double plotScaleXFormula(const State& s);      // (2.0 / wellCount) / wellSpacing
double leftEdgeFormula(const State& s);   // ((-wellCount) * wellSpacing) / 2.0, the count negated as an int
double rightEdgeFormula(const State& s);  // (wellCount * wellSpacing) / 2.0
double mobilityStepFormula(const State& s);  // timeStep / friction

using TextBuffer = char[textBufferSize];

// The list: VALUE(type, name, value at load), TABLE(element type, name, capacity), and
// LAZY_TABLE(element type, name, capacity) for the random source's table, which its first draw
// creates. A State is built in this order, which is the program's static initialisation; the
// capacities come from the counts as they are at load, and a formula reads only the values
// above it.
// clang-format off
#define QUELVANTA_STATE(VALUE, TABLE, LAZY_TABLE)                                                             \
  /* Model parameters */                                                                                      \
  VALUE(int32_t, wellCount, load::wellCount)          /* number of potential wells (keys M, m) */            \
  VALUE(double, wellSpacing, load::wellSpacing)       /* distance between unshifted well centres */          \
  VALUE(double, plotScaleY, load::plotScaleY)         /* vertical drawing scale */                           \
  VALUE(int32_t, particleCount, load::particleCount)  /* particles in play (1000 until placeParticles) */    \
  VALUE(double, timeStep, load::timeStep)             /* length of one time step */                          \
  VALUE(double, friction, load::friction)             /* friction coefficient */                             \
  VALUE(int32_t, randomSeed, load::randomSeed)        /* state word of the first generator */                \
  VALUE(double, noiseLevel, load::noiseLevel)         /* noise intensity T (keys D, d) */                    \
  VALUE(double, wellDepth, load::wellDepth)           /* depth V of every well (keys V, v) */                \
  VALUE(double, irregularity, load::irregularity)     /* scale of the random well offsets (keys R, r) */     \
  /* Results of evaluatePotential */                                                                          \
  VALUE(double, potentialSum, 0.0)                    /* U(x) */                                             \
  VALUE(double, gradientSum, 0.0)                     /* dU/dx at x */                                       \
  /* Frame slots */                                                                                           \
  VALUE(TextBuffer, textBuffer, {})                   /* the text being drawn */                             \
  VALUE(float, ratioTextRed, 0.0f)                    /* colour of the ratio texts */                        \
  VALUE(float, ratioTextGreen, 0.0f)                                                                          \
  /* The random source's own state */                                                                         \
  VALUE(int32_t, secondSeed, load::secondSeed)        /* state word of the second generator */               \
  VALUE(int32_t, lastOutput, 0)                       /* combined output of the previous draw */             \
  LAZY_TABLE(int32_t, shuffleTable, shuffleTableSize) /* the shuffle table, from the first draw on */        \
  /* Static initialisation, in this order */                                                                  \
  VALUE(double, plotScaleX, plotScaleXFormula(*this))      /* horizontal drawing scale */                         \
  TABLE(double, positions, particleCount)             /* abscissa of particle i */                           \
  TABLE(double, gradients, particleCount)             /* dU/dx at particle i, as the last frame stored it */ \
  TABLE(double, noiseSamples, particleCount)          /* Gaussian deviates of the current step */            \
  TABLE(double, wellOffsets, maxWellCount)            /* displacement of well k; room for every count M allows */ \
  TABLE(int32_t, histogram, histogramBins)            /* pair-separation counts, one bin per unit */         \
  VALUE(double, noiseAmplitude, noiseAmplitudeFormula(*this)) /* scale of a step's random displacement */          \
  VALUE(double, mobilityStep, mobilityStepFormula(*this))  /* drift per unit of gradient in one step */           \
  VALUE(double, leftEdge, leftEdgeFormula(*this))          /* the row's left end */                               \
  VALUE(double, rightEdge, rightEdgeFormula(*this))        /* the row's right end */                              \
  VALUE(double, wellOffsetBound, 0.0)                 /* largest |wellOffsets[k]| over the whole table */
// clang-format on

#define QUELVANTA_MEMBER_VALUE(type, name, atLoad) type name = atLoad;
#define QUELVANTA_MEMBER_TABLE(type, name, capacity) FixedArray<type> name{capacity};
#define QUELVANTA_MEMBER_LAZY_TABLE(type, name, capacity) std::unique_ptr<FixedArray<type>> name;

// One whole simulation, from the values at load on. Two States never share anything, so
// they run side by side; a State is never copied, as its tables are not.
struct State {
  State() = default;
  // The random source's table goes first, as a table created after all the others; then the
  // members in the reverse order of their creation.
  ~State() { shuffleTable.reset(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  QUELVANTA_STATE(QUELVANTA_MEMBER_VALUE, QUELVANTA_MEMBER_TABLE, QUELVANTA_MEMBER_LAZY_TABLE)
};

#undef QUELVANTA_MEMBER_VALUE
#undef QUELVANTA_MEMBER_TABLE
#undef QUELVANTA_MEMBER_LAZY_TABLE

// Recomputation rules of the derived values.
void recomputeNoiseAmplitude(State& s);
void recomputePlotScaleX(State& s);
void recomputeLeftEdge(State& s);
void recomputeRightEdge(State& s);
// leftEdge, then rightEdge.
void recomputeEdges(State& s);
// plotScaleX, then leftEdge, then rightEdge: everything that follows wellCount.
void recomputeWellGeometry(State& s);
