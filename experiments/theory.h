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

// Mean first-passage time of dx = -U'(x)/friction dt + sqrt(2T/friction) dW from start to
// either a or b (a < start < b), both absorbing, with D = T/friction (state's friction):
//   tau(x) = (1/D) [ (Int_a^x E / Int_a^b E) Int_a^b E J - Int_a^x E J ],
// E = exp(U/T), J(y) = Int_a^y exp(-U/T).
double meanFirstPassageTime(const State& state, double a, double start, double b, double noise);
