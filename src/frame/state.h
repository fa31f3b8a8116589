#pragma once

#include <cstdint>

#include "frame/fixed_array.h"

// The process-wide simulation state. Every variable is defined once, in state.cpp, in the
// order the program creates it; all other code reaches it by name.

// Model parameters
extern int32_t wellCount;      // number of potential wells (keys M, m)
extern double wellSpacing;     // distance between unshifted well centres
extern double plotScaleY;      // vertical drawing scale
extern int32_t particleCount;  // particles in play (1000 until placeParticles, keys N, n)
extern double timeStep;        // length of one time step
extern double friction;        // friction coefficient
extern int32_t randomSeed;     // state word of the first generator
extern double noiseLevel;      // noise intensity T (keys D, d)
extern double wellDepth;       // depth V of every well (keys V, v)
extern double irregularity;    // scale of the random well offsets (keys R, r)

// Derived values, recomputed by the operation that changes their inputs
extern double plotScaleX;      // (2.0 / wellCount) / wellSpacing
extern double noiseAmplitude;  // pow(((timeStep + timeStep) * noiseLevel) / friction, 0.5)
extern double mobilityStep;    // timeStep / friction
extern double leftEdge;        // ((-wellCount) * wellSpacing) / 2.0
extern double rightEdge;       // (wellCount * wellSpacing) / 2.0

// Tables
constexpr int32_t maxParticleCount = 1000;  // room of the particle tables; key N caps there
constexpr int32_t maxWellCount = 1024;      // room of wellOffsets; key M caps there
constexpr int32_t histogramBins = 60;

extern FixedArray<double> positions;     // abscissa of particle i
extern FixedArray<double> gradients;     // dU/dx at particle i, as the last frame stored it
extern FixedArray<double> noiseSamples;  // Gaussian deviates of the current step
extern FixedArray<double> wellOffsets;   // displacement of well k
extern FixedArray<int32_t> histogram;    // pair-separation counts, one bin per unit
extern double wellOffsetBound;           // largest |wellOffsets[k]| over the whole table

// Results of evaluatePotential
extern double potentialSum;  // U(x)
extern double gradientSum;   // dU/dx at x

// Frame slots
constexpr int32_t textBufferSize = 100;
extern char textBuffer[textBufferSize];
extern float ratioTextRed;
extern float ratioTextGreen;

// The random source's own state
extern int32_t secondSeed;                 // state word of the second generator
extern int32_t lastOutput;                 // combined output of the previous draw
extern FixedArray<int32_t>* shuffleTable;  // 32 entries, created at the first draw

// Recomputation rules of the derived values, each evaluated exactly as written.
void recomputeNoiseAmplitude();
void recomputePlotScaleX();
void recomputeLeftEdge();
void recomputeRightEdge();
// leftEdge, then rightEdge.
void recomputeEdges();
// plotScaleX, then leftEdge, then rightEdge: everything that follows wellCount.
void recomputeWellGeometry();

// Every variable back to its value at load, as static initialisation leaves it; the random
// source's table, once created, is kept and zeroed as at its creation, so nothing is
// allocated. For headless runs that start many times in one process (the fuzzer).
void restoreLoadValues();
