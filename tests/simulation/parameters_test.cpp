#include "simulation/parameters.h"

#include <gtest/gtest.h>

#include <iostream>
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
  void (*set)(const Keyed&);
};

void PrintTo(const SetterCase& c, std::ostream* out) { *out << c.keys; }

class Setter : public testing::TestWithParam<SetterCase> {};

// A setter given the value a key sequence reached leaves the state those keys leave, byte for
// byte: the same derived values, and for R and r the same draws of the offsets.
TEST_P(Setter, LeavesTheStateItsKeysLeave) {
  const SetterCase& c = GetParam();
  std::cout.setstate(std::ios::badbit);  // the echoes are tested with the keys
  restoreStartState();
  for (const char* k = c.keys; *k != '\0'; k++) keyboard(static_cast<unsigned char>(*k), 0, 0);
  std::cout.clear();
  const Keyed keyed{noiseLevel, wellDepth, irregularity, wellCount, particleCount};
  const std::string byKeys = whole_state::snapshot();

  restoreStartState();
  c.set(keyed);
  EXPECT_TRUE(whole_state::snapshot() == byKeys);
}

void noise(const Keyed& k) { setNoiseLevel(k.noise); }
void depth(const Keyed& k) { setWellDepth(k.depth); }
void irregular(const Keyed& k) { setIrregularity(k.irregularity); }
void wells(const Keyed& k) { setWellCount(k.wells); }
void particles(const Keyed& k) { setParticleCount(k.particles); }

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
