#pragma once

struct State;

// U(x) and dU/dx at x, summed over the wells from the rightmost (table entry 0) to the left.
struct PotentialSums {
  double potential;
  double gradient;
};

// The sums at x on the state's landscape, read without writing the state (the measurements
// and the theory use it); the same bits as evaluatePotential.
PotentialSums potentialAt(const State& state, double x);

// state.potentialSum = U(x) and state.gradientSum = dU/dx at x.
void evaluatePotential(State& state, double x);

// A fresh offset for every well k < wellCount: (u - 0.5) * irregularity.
void randomizeWellOffsets(State& state);

// wellOffsetBound = the largest |offset| over the whole table. randomizeWellOffsets calls it;
// any other writer of wellOffsets (a test fixture) must call it too.
void refreshWellOffsetBound(State& state);
