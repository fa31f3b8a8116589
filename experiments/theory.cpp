#include "theory.h"

#include <algorithm>
#include <cmath>

#include "frame/state.h"
#include "simulation/landscape.h"

namespace {

double potentialAt(double x) {
  evaluatePotential(x);
  return potentialSum;
}

// Simpson's rule needs an even number of intervals; 0.005 length units resolve a well of
// width 1 far below the statistical error of any run.
int simpsonIntervals(double width) {
  const int n = static_cast<int>(std::ceil(width / 0.005));
  return std::max(8, n + (n % 2));
}

}  // namespace

std::vector<double> boltzmannBinShares(const std::vector<double>& edges, double noise) {
  const size_t bins = edges.size() - 1;
  // Sample U first: the weights are taken relative to the lowest U seen, so that
  // exp(-U/T) cannot overflow at small T.
  std::vector<std::vector<double>> u(bins);
  double lowest = INFINITY;
  for (size_t j = 0; j < bins; j++) {
    const int n = simpsonIntervals(edges[j + 1] - edges[j]);
    const double h = (edges[j + 1] - edges[j]) / n;
    u[j].resize(n + 1);
    for (int k = 0; k <= n; k++) {
      u[j][k] = potentialAt(edges[j] + k * h);
      lowest = std::min(lowest, u[j][k]);
    }
  }
  std::vector<double> shares(bins);
  double total = 0.0;
  for (size_t j = 0; j < bins; j++) {
    const int n = static_cast<int>(u[j].size()) - 1;
    const double h = (edges[j + 1] - edges[j]) / n;
    double sum = 0.0;
    for (int k = 0; k <= n; k++) {
      const double w = std::exp(-(u[j][k] - lowest) / noise);
      sum += (k == 0 || k == n) ? w : (k % 2 == 1 ? 4.0 * w : 2.0 * w);
    }
    shares[j] = sum * h / 3.0;
    total += shares[j];
  }
  for (double& s : shares) s /= total;
  return shares;
}

double meanFirstPassageTime(double a, double start, double b, double noise) {
  // The start is a grid node, so the integrals up to it need no interpolation.
  const int perSide = 40000;
  const int n = 2 * perSide;
  std::vector<double> x(n + 1), phi(n + 1);
  for (int k = 0; k <= perSide; k++) x[k] = a + (start - a) * k / perSide;
  for (int k = 1; k <= perSide; k++) x[perSide + k] = start + (b - start) * k / perSide;
  double lowest = INFINITY;
  for (int k = 0; k <= n; k++) {
    phi[k] = potentialAt(x[k]) / noise;
    lowest = std::min(lowest, phi[k]);
  }
  // E and exp(-U/T) shifted by opposite amounts: every product E(y) J(y) is unchanged, and
  // neither factor overflows.
  std::vector<double> e(n + 1), f(n + 1);
  for (int k = 0; k <= n; k++) {
    e[k] = std::exp(phi[k] - lowest);
    f[k] = std::exp(lowest - phi[k]);
  }
  // Trapezoid sums, cumulative from a.
  double j = 0.0, intE = 0.0, intEJ = 0.0, intEToStart = 0.0, intEJToStart = 0.0;
  for (int k = 1; k <= n; k++) {
    const double h = x[k] - x[k - 1];
    const double jBefore = j;
    j += 0.5 * h * (f[k - 1] + f[k]);
    intE += 0.5 * h * (e[k - 1] + e[k]);
    intEJ += 0.5 * h * (e[k - 1] * jBefore + e[k] * j);
    if (k == perSide) {
      intEToStart = intE;
      intEJToStart = intEJ;
    }
  }
  const double diffusion = noise / friction;
  return (intEJ * (intEToStart / intE) - intEJToStart) / diffusion;
}
