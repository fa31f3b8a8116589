// quelvanta-experiments: the program's own core, run without a window, measured against
// the theory of its equation of motion. See usage() below.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "experiments.h"
#include "frame/state.h"

namespace {

// The defaults quoted here repeat the initial values in experiments.h and the rules in run(), so a
// change there needs one here; 0.3333 stands for the exact 1.0 / 3.0.
const char* const usageText =
    "usage: quelvanta-experiments distribution [options]\n"
    "       quelvanta-experiments escape [options]\n"
    "       quelvanta-experiments rate [options]\n"
    "\n"
    "Each starts from the program's start-up state and step it as the window would, and\n"
    "write CSV to standard output. Options take their value as the next argument or after\n"
    "'=' (--noise 0.4 or --noise=0.4).\n"
    "  --depth V          well depth (default 2)\n"
    "  --wells W          number of wells, 1 to 1024 (escape: 4 or more; rate: 2 or more;\n"
    "                     default 4)\n"
    "  --particles P      particles in play, 1 to 1000 (default 200)\n"
    "  --seed S           first state word of the generator, 1 or more (default 121)\n"
    "distribution: positions over the last steps, binned, beside exp(-U/T)\n"
    "  --noise T          noise level, above 0 (default 0.4)\n"
    "  --steps N          time steps (default 20000)\n"
    "  --sample-steps N   the last N steps are binned (default: half of --steps)\n"
    "  --sample-every K   every K-th of them (default 50)\n"
    "  --bins B           number of bins, 1 to 100000 (default 40)\n"
    "  --from X --to Y    range of the bins (default: the window)\n"
    "escape: mean time from the middle well's bottom to a neighbour's bottom\n"
    "  --ratios LIST      comma-separated values of T/V, each above 0 (default 0.2,0.25,0.3333,0.5,1)\n"
    "  --passages-per-particle K\n"
    "                     passages each particle runs (default 1); the CSV's total_passages\n"
    "                     counts those of all particles together\n"
    "  --steps N          at most N steps for each value of T/V (default 2000000)\n"
    "rate: hops counted as the page's lab counts them, their rate against the theory\n"
    "  --ratios LIST      comma-separated values of T/V, each above 0, run in this order\n"
    "                     (default 0.5,0.4,0.3333,0.25)\n"
    "  --steps N          time steps for each value of T/V (default 50000)\n";

// Thrown by the parsing helpers and by run() for a command line that cannot be used; main() turns
// it into a message and status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Accepts the text only if strtod consumes all of it, so "0.4x" and an empty value are refused.
// The isfinite test is needed because strtod also reads "inf" and "nan".
double parseNumber(const std::string& option, const char* text) {
  // The library sets errno on a range error but does not clear it on success, so an old value
  // would look like a failure.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
    throw UsageError(option + " takes a finite number, not '" + text + "'");
  }
  return value;
}

// Base 10 and nothing left over: "1e5" stops at the e and is refused, and "010" is ten, not octal
// eight. Values beyond 64 bits are caught through ERANGE.
int64_t parseInteger(const std::string& option, const char* text) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE) {
    throw UsageError(option + " takes a whole number, not '" + text + "'");
  }
  return value;
}

// Both ends are allowed. Callers check the 64-bit value before they narrow it to int32_t.
void requireRange(const std::string& option, int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high) {
    throw UsageError(option + " must lie between " + std::to_string(low) + " and " + std::to_string(high) +
                     ", not " + std::to_string(value));
  }
}

// Options shared by both experiments; false when the option is not one of them.
bool parseModelOption(const std::string& option, const char* value, ModelSettings& model,
                      int32_t fewestWells) {
  if (option == "--depth") {
    // Any finite depth passes here; run() refuses zero and negative ones for escape and rate once
    // all the options are read.
    model.depth = parseNumber(option, value);
  } else if (option == "--wells") {
    const int64_t w = parseInteger(option, value);
    // Must come before the cast: 4294967300 would otherwise wrap to 4 and pass for a valid count.
    requireRange(option, w, fewestWells, maxWellCount);
    model.wells = static_cast<int32_t>(w);
  } else if (option == "--particles") {
    const int64_t p = parseInteger(option, value);
    requireRange(option, p, 1, maxParticleCount);
    model.particles = static_cast<int32_t>(p);
  } else if (option == "--seed") {
    const int64_t s = parseInteger(option, value);
    requireRange(option, s, 1, INT32_MAX);
    model.seed = static_cast<int32_t>(s);
  } else {
    // The value has not been looked at yet, so run() can go on to try the experiment's own
    // options.
    return false;
  }
  return true;
}

// Keeps the order and any duplicates of the list, since each entry becomes a point of its own. An
// empty field in the middle, as in "0.5,,0.2", is refused by parseNumber.
std::vector<double> parseRatios(const char* text) {
  std::vector<double> ratios;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    const double r = parseNumber("--ratios", item.c_str());
    if (!(r > 0.0)) throw UsageError("--ratios takes values of T/V above 0, not " + item);
    ratios.push_back(r);
  }
  // getline drops a trailing empty field; a list ending in a comma is still a slip.
  if (ratios.empty() || text[std::strlen(text) - 1] == ',') {
    // The test for an empty list comes first, so an empty text never gets as far as the look at
    // its last character.
    throw UsageError("--ratios takes a comma-separated list of numbers, not '" + std::string(text) + "'");
  }
  return ratios;
}

// Reads the experiment's name, then its options into that experiment's settings, and starts it
// only when everything has been accepted. Rules that join two options wait until after the loop,
// so the options may come in any order. The result is the process's exit status.
int run(int argc, char** argv) {
  if (argc < 2)
    throw UsageError("name an experiment, distribution, escape or rate; --help lists the options");
  const std::string experiment = argv[1];
  if (experiment == "--help" || experiment == "-h") {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (experiment != "distribution" && experiment != "escape" && experiment != "rate") {
    throw UsageError("unknown experiment '" + experiment +
                     "' (distribution, escape or rate; --help lists the options)");
  }
  const bool isDistribution = experiment == "distribution";
  const bool isRate = experiment == "rate";
  DistributionSettings distribution;
  EscapeSettings escape;
  RateSettings rate;
  // The shared options write through this reference, so they land in the settings of the chosen
  // experiment; the other two objects stay unused.
  ModelSettings& model = isDistribution ? distribution.model : (isRate ? rate.model : escape.model);
  bool fromGiven = false, toGiven = false, sampleStepsGiven = false;

  // Options are handled from left to right and a repeated one overwrites the earlier value:
  // --steps 5 --steps 9 runs 9.
  for (int k = 2; k < argc; k++) {
    std::string option = argv[k];
    if (option == "--help" || option == "-h") {
      std::fputs(usageText, stdout);
      return 0;
    }
    if (option.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + option + "'");
    // --name=value, or --name and the value as the next argument.
    std::string joinedValue;
    // Points into joinedValue or into argv. joinedValue is declared outside the branch below so
    // that it lives until the value has been parsed.
    const char* value = nullptr;
    // Splits at the first equals sign: "--noise=0.4" becomes the option "--noise" and the value
    // "0.4".
    const size_t equals = option.find('=');
    if (equals != std::string::npos) {
      joinedValue = option.substr(equals + 1);
      option.resize(equals);
      value = joinedValue.c_str();
    } else {
      if (k + 1 >= argc) throw UsageError(option + " needs a value");
      // Taken whatever it looks like, so that "--from -5" works; the increment keeps the loop from
      // reading the value as an option.
      value = argv[++k];
    }
    // The last argument is the fewest wells the experiment can use; escape needs 4 because it
    // looks up both neighbours of the middle well.
    if (parseModelOption(option, value, model, isDistribution ? 1 : (isRate ? 2 : 4))) continue;
    if (option == "--steps") {
      const int64_t s = parseInteger(option, value);
      // Half the 64-bit range leaves room for later sums such as steps + 1.
      requireRange(option, s, 1, INT64_MAX / 2);
      (isDistribution ? distribution.steps : (isRate ? rate.steps : escape.steps)) = s;
    } else if (isDistribution && option == "--noise") {
      distribution.model.noise = parseNumber(option, value);
      if (!(distribution.model.noise > 0.0))
        throw UsageError("--noise must be above 0 for exp(-U/T) to exist");
    } else if (isDistribution && option == "--sample-steps") {
      distribution.sampleSteps = parseInteger(option, value);
      requireRange(option, distribution.sampleSteps, 1, INT64_MAX / 2);
      // Remembered so that the default derived from --steps does not replace a given value,
      // whichever of the two came first.
      sampleStepsGiven = true;
    } else if (isDistribution && option == "--sample-every") {
      distribution.sampleEvery = parseInteger(option, value);
      requireRange(option, distribution.sampleEvery, 1, INT64_MAX / 2);
    } else if (isDistribution && option == "--bins") {
      const int64_t b = parseInteger(option, value);
      requireRange(option, b, 1, 100000);
      distribution.bins = static_cast<int32_t>(b);
    } else if (isDistribution && option == "--from") {
      distribution.from = parseNumber(option, value);
      fromGiven = true;
    } else if (isDistribution && option == "--to") {
      distribution.to = parseNumber(option, value);
      toGiven = true;
    } else if (!isDistribution && option == "--ratios") {
      (isRate ? rate.ratios : escape.ratios) = parseRatios(value);
    } else if (!isDistribution && !isRate && option == "--passages-per-particle") {
      const int64_t p = parseInteger(option, value);
      requireRange(option, p, 1, 1000000);
      escape.passagesPerParticle = static_cast<int32_t>(p);
    } else {
      // Options that belong to another experiment end up here too, such as --bins with escape.
      throw UsageError("unknown option " + option + " for " + experiment);
    }
  }

  if (isDistribution) {
    // One end alone is refused, because rangeGiven switches both ends from the window to the given
    // values.
    if (fromGiven != toGiven) throw UsageError("--from and --to go together");
    if (fromGiven && !(distribution.from < distribution.to)) throw UsageError("--from must lie below --to");
    distribution.rangeGiven = fromGiven;
    // Half the run by default, whatever its length.
    if (!sampleStepsGiven) distribution.sampleSteps = (distribution.steps + 1) / 2;
    // Only a given value can fail this: by default 7 steps bin the last 4, and a single step bins
    // itself.
    if (distribution.sampleSteps > distribution.steps) {
      throw UsageError("--sample-steps cannot exceed --steps");
    }
    runDistribution(distribution);
  } else if (isRate) {
    // Checked after the loop because parseModelOption does not know which experiment the depth is
    // for.
    if (!(rate.model.depth > 0.0)) throw UsageError("--depth must be above 0: a hop needs a barrier");
    return runRate(rate);
  } else {
    if (!(escape.model.depth > 0.0)) throw UsageError("--depth must be above 0: escape needs a barrier");
    return runEscape(escape);
  }
  return 0;
}

}  // namespace

// Status 0 means the run or the help text completed, 1 comes from an experiment that could not
// give its result, and 2 is a command line that was refused. Only UsageError is caught here; other
// exceptions pass through.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "quelvanta-experiments: %s\n", e.what());
    return 2;
  }
}
