#include "theory.h"

#include <algorithm>
#include <cmath>

#include "frame/state.h"
#include "simulation/landscape.h"

namespace {

// Simpson's rule needs an even number of intervals; 0.005 length units resolve a well of
// width 1 far below the statistical error of any run.
int simpsonIntervals(double width) {
  const int n = static_cast<int>(std::ceil(width / 0.005));
  return std::max(8, n + (n % 2));
}

}  // namespace

namespace {

// The Boltzmann weight times factor(x), integrated over each bin by Simpson's rule and
// normalised over all bins.
template <typename Factor>
std::vector<double> weightedBinShares(const State& state, const std::vector<double>& edges, double noise,
                                      Factor factor) {
  const size_t bins = edges.size() - 1;
  // Sample U first: the weights are taken relative to the lowest U seen, so that
  // exp(-U/T) cannot overflow at small T.
  std::vector<std::vector<double>> u(bins), extra(bins);
  double lowest = INFINITY;
  for (size_t j = 0; j < bins; j++) {
    const int n = simpsonIntervals(edges[j + 1] - edges[j]);
    const double h = (edges[j + 1] - edges[j]) / n;
    u[j].resize(n + 1);
    extra[j].resize(n + 1);
    for (int k = 0; k <= n; k++) {
      const double x = edges[j] + k * h;
      u[j][k] = potentialAt(state, x).potential;
      extra[j][k] = factor(x);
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
      const double w = std::exp(-(u[j][k] - lowest) / noise) * extra[j][k];
      sum += (k == 0 || k == n) ? w : (k % 2 == 1 ? 4.0 * w : 2.0 * w);
    }
    shares[j] = sum * h / 3.0;
    total += shares[j];
  }
  for (double& s : shares) s /= total;
  return shares;
}

}  // namespace

std::vector<double> boltzmannBinShares(const State& state, const std::vector<double>& edges, double noise) {
  return weightedBinShares(state, edges, noise, [](double) { return 1.0; });
}

std::vector<double> eulerMaruyamaBinShares(const State& state, const std::vector<double>& edges, double noise,
                                           double stepLength, double frictionCoefficient) {
  const auto gradientAt = [&state](double x) { return potentialAt(state, x).gradient; };
  return weightedBinShares(state, edges, noise, [=](double x) {
    const double slope = gradientAt(x);
    // U'' by a central difference; 1e-4 is far below the width of a well and far above
    // the rounding of U'.
    const double h = 1e-4;
    const double curvature = (gradientAt(x + h) - gradientAt(x - h)) / (2.0 * h);
    return 1.0 + stepLength * (slope * slope / (4.0 * frictionCoefficient * noise) -
                               curvature / (2.0 * frictionCoefficient));
  });
}
