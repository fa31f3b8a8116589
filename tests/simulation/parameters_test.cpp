#include "simulation/parameters.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/whole_state.h"

namespace {

// The parameters as the keys of a row left them.
struct Keyed {
  double noise, depth, irregularity;
  int32_t wells, particles;
};

struct SetterCase {
  const char* name;
  const char* keys;
  void (*set)(State&, const Keyed&);
};

void PrintTo(const SetterCase& c, std::ostream* out) { *out << c.keys; }

class Setter : public testing::TestWithParam<SetterCase> {};

// A setter given the value a key sequence reached leaves the state those keys leave, byte for
// byte: the same derived values, and for R and r the same draws of the offsets.
TEST_P(Setter, LeavesTheStateItsKeysLeave) {
  const SetterCase& c = GetParam();
  State byKeys;
  placeParticles(byKeys);
  std::ostringstream console;  // the echoes are tested with the keys
  for (const char* k = c.keys; *k != '\0'; k++) pressKey(byKeys, static_cast<unsigned char>(*k), console);
  const Keyed keyed{byKeys.noiseLevel, byKeys.wellDepth, byKeys.irregularity, byKeys.wellCount,
                    byKeys.particleCount};

  State bySetter;
  placeParticles(bySetter);
  c.set(bySetter, keyed);
  EXPECT_TRUE(whole_state::snapshot(bySetter) == whole_state::snapshot(byKeys));
}

void noise(State& s, const Keyed& k) { setNoiseLevel(s, k.noise); }
void depth(State& s, const Keyed& k) { setWellDepth(s, k.depth); }
void irregular(State& s, const Keyed& k) { setIrregularity(s, k.irregularity); }
void wells(State& s, const Keyed& k) { setWellCount(s, k.wells); }
void particles(State& s, const Keyed& k) { setParticleCount(s, k.particles); }

INSTANTIATE_TEST_SUITE_P(
    Parameters, Setter,
    testing::Values(SetterCase{"noiseUp", "D", noise},
                    SetterCase{"noiseTinyAfterRounding", "DDDddd", noise},  // tiny positive amplitude
                    SetterCase{"noiseNegative", "dd", noise},               // not-a-number amplitude
                    SetterCase{"depth", "VVv", depth}, SetterCase{"depthNegative", "vv", depth},
                    SetterCase{"irregularityUp", "R", irregular},
                    SetterCase{"irregularityDown", "r", irregular}, SetterCase{"moreWells", "MM", wells},
                    SetterCase{"wellsAtTheCap", "MMMMMMMMM", wells},
                    SetterCase{"noWells", "mmm", wells},  // infinite scale, edges +0.0
                    SetterCase{"moreParticles", "NN", particles},
                    SetterCase{"noParticles", "nnnnn", particles}),
    [](const testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

}  // namespace
