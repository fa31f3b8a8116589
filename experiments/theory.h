#pragma once

#include <vector>

struct State;

// Predictions for the program's own landscape: the wells of state (wellCount, wellSpacing,
// wellDepth, wellOffsets) read with potentialAt, which writes nothing, so that a caller may
// run them at any point of a run.

// The Boltzmann weight exp(-U(x)/T) integrated over each bin [edges[j], edges[j + 1]],
// divided by the sum over all bins: the share of the stationary distribution in each bin.
std::vector<double> boltzmannBinShares(const State& state, const std::vector<double>& edges, double noise);

// The same for the density that Euler-Maruyama with time step dt actually samples, to first
// order in dt: exp(-U/T) [1 + dt (U'^2 / (4 friction T) - U'' / (2 friction))].
std::vector<double> eulerMaruyamaBinShares(const State& state, const std::vector<double>& edges, double noise,
                                           double stepLength, double frictionCoefficient);

// The mean first-passage time between two absorbing ends is the core's own
// (simulation/escape_theory.h), which the page's lab shows too.
