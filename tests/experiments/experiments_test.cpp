// The experiment tool as a user runs it (a subprocess: CSV on stdout, errors and status),
// and the theory it compares against.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/state.h"
#include "simulation/escape_theory.h"
#include "simulation/parameters.h"
#include "theory.h"

extern char** environ;

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ToolRun runTool(const std::vector<std::string>& args) {
  char dir[] = "/tmp/quelvanta-experiments-test-XXXXXX";
  if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string outPath = std::string(dir) + "/out", errPath = std::string(dir) + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argvStrings{QUELVANTA_EXPERIMENTS_TOOL};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start the experiment tool");
  }
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ToolRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  rmdir(dir);
  return run;
}

struct Csv {
  std::string header;
  std::vector<std::vector<double>> rows;
  std::vector<size_t> fieldCounts;
};

Csv parseCsv(const std::string& text) {
  Csv csv;
  std::stringstream lines(text);
  std::string line;
  std::getline(lines, csv.header);
  while (std::getline(lines, line)) {
    std::vector<double> row;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(std::stod(field));
    csv.fieldCounts.push_back(row.size());
    csv.rows.push_back(row);
  }
  return csv;
}

// Upper 99.9 % point of chi-square with k degrees of freedom (Wilson-Hilferty).
double chiSquareUpperPoint(int k) {
  const double z = 3.09;
  const double a = 2.0 / (9.0 * k);
  return k * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

// The columns of each experiment.
enum { xLeft, xRight, count, density, boltzmannDensity, expectedCount, emDensity, emExpectedCount };
enum {
  noiseOverDepth,
  depthOverNoise,
  noise,
  depth,
  totalPassages,
  meanTime,
  standardError,
  predictedTime,
  measuredOverPredicted,
  unfinished
};

}  // namespace

TEST(ExperimentToolOutput, DistributionBinsEveryPositionInTheWindowWithADensityOfUnitArea) {
  // The first 60 of the start-up particles, in a window of eight wells.
  // Options in both forms: the value as the next argument or after '='.
  const ToolRun run = runTool({"distribution", "--steps=30", "--sample-steps", "10", "--sample-every=1",
                               "--bins", "7", "--particles", "60", "--wells=8"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = parseCsv(run.out);
  EXPECT_EQ(csv.header,
            "x_left,x_right,count,density,boltzmann_density,expected_count,em_density,em_expected_count");
  ASSERT_EQ(csv.rows.size(), 7u);
  double counted = 0, expected = 0, emExpected = 0, measuredArea = 0, boltzmannArea = 0, emArea = 0;
  for (size_t j = 0; j < csv.rows.size(); j++) {
    ASSERT_EQ(csv.fieldCounts[j], 8u) << "row " << j;
    const auto& r = csv.rows[j];
    if (j > 0) {
      EXPECT_DOUBLE_EQ(r[xLeft], csv.rows[j - 1][xRight]);
    }
    counted += r[count];
    expected += r[expectedCount];
    emExpected += r[emExpectedCount];
    measuredArea += r[density] * (r[xRight] - r[xLeft]);
    boltzmannArea += r[boltzmannDensity] * (r[xRight] - r[xLeft]);
    emArea += r[emDensity] * (r[xRight] - r[xLeft]);
  }
  // Eight wells: the window runs from leftEdge + 4 = -36 to rightEdge + 4 = 44.
  EXPECT_DOUBLE_EQ(csv.rows.front()[xLeft], -36.0);
  EXPECT_DOUBLE_EQ(csv.rows.back()[xRight], 44.0);
  // The edge rules keep every particle in the window: 60 positions at each of 10 steps.
  EXPECT_EQ(counted, 600);
  EXPECT_NEAR(expected, 600, 1e-6);
  EXPECT_NEAR(emExpected, 600, 1e-6);
  EXPECT_NEAR(measuredArea, 1.0, 1e-9);
  EXPECT_NEAR(boltzmannArea, 1.0, 1e-9);
  EXPECT_NEAR(emArea, 1.0, 1e-9);
}

TEST(ExperimentToolOutput, EscapeGivesOneRowPerRatioWithEveryPassageRun) {
  const ToolRun run = runTool(
      {"escape", "--ratios", "1,0.8", "--particles", "20", "--passages-per-particle", "2", "--depth", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = parseCsv(run.out);
  EXPECT_EQ(
      csv.header,
      "noise_over_depth,depth_over_noise,noise,depth,total_passages,mean_time,standard_error,predicted_time,"
      "measured_over_predicted,unfinished");
  ASSERT_EQ(csv.rows.size(), 2u);
  const double ratios[] = {1.0, 0.8};
  for (size_t j = 0; j < 2; j++) {
    ASSERT_EQ(csv.fieldCounts[j], 10u);
    const auto& r = csv.rows[j];
    EXPECT_DOUBLE_EQ(r[noiseOverDepth], ratios[j]);
    EXPECT_DOUBLE_EQ(r[depthOverNoise], 1.0 / ratios[j]);
    EXPECT_DOUBLE_EQ(r[noise], ratios[j] * 3.0);
    EXPECT_DOUBLE_EQ(r[depth], 3.0);
    EXPECT_EQ(r[totalPassages], 40);  // 20 particles, 2 each
    EXPECT_EQ(r[unfinished], 0);
    EXPECT_GT(r[meanTime], 0.0);
    EXPECT_GT(r[standardError], 0.0);
    EXPECT_NEAR(r[measuredOverPredicted], r[meanTime] / r[predictedTime], 1e-8);
  }
  // A lower noise over the same barrier: a longer predicted wait.
  EXPECT_GT(csv.rows[1][predictedTime], csv.rows[0][predictedTime]);
}

// The rate experiment: the columns of the lab's table, one row per ratio in the order given,
// and the counted rate near the theory (within 4 standard errors and the scheme's few per cent).
TEST(ExperimentToolOutput, RateGivesTheLabsColumnsAndARateNearTheTheory) {
  const ToolRun run =
      runTool({"rate", "--wells", "64", "--depth", "4", "--ratios", "0.5,0.4", "--steps", "20000"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = parseCsv(run.out);
  EXPECT_EQ(csv.header,
            "noise_over_depth,depth_over_noise,noise,depth,wells,particles,steps,hops,rate,rate_error,theory,"
            "rate_over_theory");
  ASSERT_EQ(csv.rows.size(), 2u);
  enum {
    ratio,
    inverse,
    noiseLevel,
    wellDepth,
    wells,
    particles,
    steps,
    hops,
    rate,
    rateError,
    theory,
    over
  };
  const double ratios[] = {0.5, 0.4};
  for (size_t j = 0; j < 2; j++) {
    ASSERT_EQ(csv.fieldCounts[j], 12u);
    const auto& r = csv.rows[j];
    EXPECT_DOUBLE_EQ(r[ratio], ratios[j]);
    EXPECT_DOUBLE_EQ(r[noiseLevel], ratios[j] * 4.0);
    EXPECT_EQ(r[wells], 64);
    EXPECT_EQ(r[particles], 200);
    EXPECT_EQ(r[steps], 20000);
    EXPECT_GT(r[hops], 500);
    // Hops over the particle-time spent in a well: no less than over all the particles' time,
    // and hardly more, as a particle is without a well only until it first reaches a bottom.
    const double overAllTime = r[hops] / (200 * 20000 * 0.002);
    EXPECT_GE(r[rate], overAllTime);
    EXPECT_LT(r[rate], 1.01 * overAllTime);
    EXPECT_LT(std::fabs(r[rate] - r[theory]), 4 * r[rateError] + 0.05 * r[theory]) << "T/V " << ratios[j];
    EXPECT_NEAR(r[over], r[rate] / r[theory], 1e-8);
  }
  // A lower noise over the same barrier: fewer hops, as Arrhenius has it.
  EXPECT_LT(csv.rows[1][theory], csv.rows[0][theory]);
  EXPECT_LT(csv.rows[1][rate], csv.rows[0][rate]);
}

struct BadOptions {
  const char* why;
  std::vector<std::string> args;
};

// The case's name, not its bytes, in the test listing.
void PrintTo(const BadOptions& options, std::ostream* os) { *os << options.why; }

class ExperimentToolRefuses : public ::testing::TestWithParam<BadOptions> {};

TEST_P(ExperimentToolRefuses, WithOneLineOnStandardErrorAndStatusTwo) {
  const ToolRun run = runTool(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.rfind("quelvanta-experiments: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    BadOptions, ExperimentToolRefuses,
    ::testing::Values(BadOptions{"no_experiment", {}}, BadOptions{"unknown_experiment", {"diffusion"}},
                      BadOptions{"negative_steps", {"distribution", "--steps", "-5"}},
                      BadOptions{"zero_steps", {"distribution", "--steps", "0"}},
                      BadOptions{"negative_escape_steps", {"escape", "--steps", "-1"}},
                      BadOptions{"steps_out_of_range", {"distribution", "--steps", "99999999999999999999"}},
                      BadOptions{"too_many_wells", {"distribution", "--wells", "1025"}},
                      BadOptions{"no_wells", {"distribution", "--wells", "0"}},
                      BadOptions{"fractional_wells", {"distribution", "--wells", "4.5"}},
                      BadOptions{"escape_without_inner_well", {"escape", "--wells", "2"}},
                      BadOptions{"too_many_particles", {"distribution", "--particles", "1001"}},
                      BadOptions{"noise_not_a_number", {"distribution", "--noise", "abc"}},
                      BadOptions{"noise_with_trailing_text", {"distribution", "--noise", "0.4x"}},
                      BadOptions{"noise_nan", {"distribution", "--noise", "nan"}},
                      BadOptions{"negative_noise", {"distribution", "--noise", "-0.4"}},
                      BadOptions{"missing_value", {"distribution", "--bins"}},
                      BadOptions{"empty_value_after_equals", {"distribution", "--noise="}},
                      BadOptions{"bad_value_after_equals", {"distribution", "--steps=1e3"}},
                      BadOptions{"passages_without_per_particle", {"escape", "--passages", "3"}},
                      BadOptions{"unknown_option", {"distribution", "--colour", "red"}},
                      BadOptions{"option_of_the_other_experiment", {"escape", "--noise", "0.4"}},
                      BadOptions{"stray_argument", {"escape", "0.5"}},
                      BadOptions{"empty_ratio", {"escape", "--ratios", "0.5,,1"}},
                      BadOptions{"trailing_comma", {"escape", "--ratios", "0.5,"}},
                      BadOptions{"zero_ratio", {"escape", "--ratios", "0"}},
                      BadOptions{"no_barrier", {"escape", "--depth", "0"}},
                      BadOptions{"rate_without_a_barrier", {"rate", "--depth", "-1"}},
                      BadOptions{"rate_with_one_well", {"rate", "--wells", "1"}},
                      BadOptions{"rate_passages", {"rate", "--passages-per-particle", "2"}},
                      BadOptions{"from_without_to", {"distribution", "--from", "3"}},
                      BadOptions{"empty_range", {"distribution", "--from", "5", "--to", "5"}},
                      BadOptions{"more_samples_than_steps",
                                 {"distribution", "--steps", "10", "--sample-steps", "11"}}),
    [](const ::testing::TestParamInfo<BadOptions>& info) { return std::string(info.param.why); });

TEST(ExperimentToolRefuses, NoArgumentsPointsToTheHelp) {
  const ToolRun run = runTool({});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
}

// A sweep point where no particle reaches a neighbour has no mean: said plainly, status 1,
// instead of a row of not-a-numbers.
TEST(ExperimentToolOutput, EscapeWithNoFinishedPassageFailsWithAReason) {
  const ToolRun run = runTool({"escape", "--ratios", "0.2", "--steps", "10", "--particles", "5"});
  EXPECT_EQ(run.status, 1);
  const Csv csv = parseCsv(run.out);
  EXPECT_EQ(csv.rows.size(), 0u) << run.out;
  EXPECT_NE(run.err.find("no particle reached a neighbouring well within 10 steps"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("nan"), std::string::npos) << run.out;
}

// Euler-Maruyama with step dt in a well of curvature k = 2V samples a variance larger than
// Boltzmann's by 1 / (1 - k dt / (2 friction)): 4.2 % at V = 2. The tolerance takes that
// bias and four standard errors of the variance either way.
TEST(ExperimentAgreement, WellPopulationFollowsBoltzmannAtNoiseOverDepthPointTwo) {
  const ToolRun run = runTool({"distribution", "--noise", "0.4", "--depth", "2", "--steps", "20000", "--from",
                               "8", "--to", "12", "--bins", "40"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = parseCsv(run.out);
  ASSERT_EQ(csv.rows.size(), 40u);
  double chiSquare = 0, emChiSquare = 0, n = 0, measuredMoment = 0, expectedTotal = 0, boltzmannMoment = 0;
  int tested = 0;
  for (const auto& r : csv.rows) {
    const double centre = 0.5 * (r[xLeft] + r[xRight]) - 10.0;
    n += r[count];
    measuredMoment += r[count] * centre * centre;
    expectedTotal += r[expectedCount];
    boltzmannMoment += r[expectedCount] * centre * centre;
    if (r[expectedCount] >= 5) {
      chiSquare += (r[count] - r[expectedCount]) * (r[count] - r[expectedCount]) / r[expectedCount];
      emChiSquare += (r[count] - r[emExpectedCount]) * (r[count] - r[emExpectedCount]) / r[emExpectedCount];
      tested++;
    }
  }
  ASSERT_GT(n, 10000);
  ASSERT_GT(tested, 30);
  EXPECT_LT(chiSquare, chiSquareUpperPoint(tested - 1));
  EXPECT_LT(emChiSquare, chiSquareUpperPoint(tested - 1));
  const double varianceRatio = (measuredMoment / n) / (boltzmannMoment / expectedTotal);
  const double emBias = 1.0 / (1.0 - 2.0 * 2.0 * 0.002 / (2.0 * 0.1));
  const double statistical = 4.0 * std::sqrt(2.0 / n);
  EXPECT_NEAR(varianceRatio, emBias, statistical + (emBias - 1.0)) << "chi-square " << chiSquare;
}

// 200 passages at T/V = 0.5 take about a second; the tolerance is three and a half
// standard errors plus a few per cent of Euler-Maruyama bias.
TEST(ExperimentAgreement, EscapeTimeFollowsTheFirstPassageFormulaAtNoiseOverDepthOneHalf) {
  const ToolRun run = runTool({"escape", "--ratios", "0.5", "--depth", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = parseCsv(run.out);
  ASSERT_EQ(csv.rows.size(), 1u);
  const auto& r = csv.rows[0];
  EXPECT_EQ(r[unfinished], 0);
  EXPECT_LT(r[standardError] / r[meanTime], 0.10);
  EXPECT_NEAR(r[measuredOverPredicted], 1.0, 0.2);
}

// Without wells the equation is free diffusion, whose mean exit time from (a, b) is
// (x - a)(b - x) / (2D): the formula's two absorbing ends, also for a start off the middle.
TEST(ExperimentTheory, FirstPassageWithoutWellsIsFreeDiffusion) {
  State s;
  setWellDepth(s, 0.0);
  const double noiseLevels[] = {0.4, 2.0};
  for (double t : noiseLevels) {
    setNoiseLevel(s, t);
    const double d = t / s.friction;
    EXPECT_NEAR(meanFirstPassageTime(s, -10.0, 0.0, 10.0), 100.0 / (2.0 * d), 1e-6);
    EXPECT_NEAR(meanFirstPassageTime(s, -10.0, -4.0, 10.0), 6.0 * 14.0 / (2.0 * d), 1e-6);
  }
}

TEST(ExperimentTheory, BoltzmannSharesWithoutWellsFollowTheBinWidths) {
  State s;
  setWellDepth(s, 0.0);
  const std::vector<double> shares = boltzmannBinShares(s, {0.0, 1.0, 3.0, 6.0}, 0.4);
  ASSERT_EQ(shares.size(), 3u);
  EXPECT_NEAR(shares[0], 1.0 / 6.0, 1e-12);
  EXPECT_NEAR(shares[1], 2.0 / 6.0, 1e-12);
  EXPECT_NEAR(shares[2], 3.0 / 6.0, 1e-12);
}

// A deep well at the origin: exp(-U/T) is nearly a Gaussian of variance T / (2V), and at a
// tiny T the weights must not overflow.
TEST(ExperimentTheory, BoltzmannSharesOfADeepWellAtSmallNoise) {
  State s;
  setWellDepth(s, 400.0);
  const double t = 0.5;  // exp(800) would overflow a double
  const double sigma = std::sqrt(t / (2.0 * s.wellDepth));
  const std::vector<double> shares = boltzmannBinShares(s, {-5.0, -sigma, sigma, 5.0}, t);
  ASSERT_EQ(shares.size(), 3u);
  EXPECT_NEAR(shares[1], std::erf(1.0 / std::sqrt(2.0)), 2e-3);
  EXPECT_NEAR(shares[0], shares[2], 1e-9);
}

// In a nearly harmonic well (curvature k = 2V, T small beside V) the first-order density
// exp(-x^2 k / 2T) [1 + dt (k^2 x^2 / (4 friction T) - k / (2 friction))] has the variance
// of Boltzmann's times (1 + a) / (1 - a), a = k dt / (4 friction): the scheme's own
// widening 1 / (1 - 2a) to first order.
TEST(ExperimentTheory, EulerMaruyamaSharesWidenAHarmonicWellByTheSchemesFactor) {
  State s;
  setWellDepth(s, 2.0);
  const double t = 0.002, k = 2.0 * s.wellDepth;
  std::vector<double> edges;
  for (int j = 0; j <= 200; j++) edges.push_back(-0.2 + 0.002 * j);
  const std::vector<double> plain = boltzmannBinShares(s, edges, t);
  const std::vector<double> em = eulerMaruyamaBinShares(s, edges, t, s.timeStep, s.friction);
  ASSERT_EQ(em.size(), 200u);
  double plainVariance = 0, emVariance = 0, emTotal = 0;
  for (size_t j = 0; j < em.size(); j++) {
    const double c = 0.5 * (edges[j] + edges[j + 1]);
    plainVariance += plain[j] * c * c;
    emVariance += em[j] * c * c;
    emTotal += em[j];
    EXPECT_GE(em[j], 0.0) << "bin " << j;
  }
  EXPECT_NEAR(emTotal, 1.0, 1e-12);
  const double a = k * s.timeStep / (4.0 * s.friction);
  EXPECT_NEAR(emVariance / plainVariance, (1.0 + a) / (1.0 - a), 2e-4);
}
