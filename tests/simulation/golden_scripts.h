#pragma once

// The scripts of the golden runs, played on the program and on the plain reference side by
// side. The native runs and the page's core play the same ones.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_state.h"
#include "simulation/initial_configuration.h"
#include "simulation/reference_model.h"
#include "simulation/time_step.h"

namespace golden {

// A script: "p" places the particles, "f" is a frame's state work, "s" a step, any other
// letter a key; a segment runs its letters the given number of times.
struct Segment {
  const char* letters;
  int32_t times;
};

// beforeFrame(model) runs before each frame's state work, when the histogram holds the
// counts the frame would draw.
template <typename BeforeFrame>
void play(const std::vector<Segment>& script, reference::Model& model, BeforeFrame beforeFrame) {
  for (const Segment& segment : script) {
    for (int32_t n = 0; n < segment.times; n++) {
      for (const char* c = segment.letters; *c != '\0'; c++) {
        switch (*c) {
          case 'p':
            placeParticles();
            model.place();
            break;
          case 'f':
            beforeFrame(model);
            updateFrameState();
            model.frame();
            break;
          case 's':
            stepSimulation();
            model.step();
            break;
          case ' ':
            break;
          default:
            keyboard(static_cast<unsigned char>(*c), 0, 0);
            model.key(*c);
            break;
        }
      }
    }
  }
}

// Still start, noise and depth, irregular wells redrawn, two steps per frame, more wells
// (their offsets partly never drawn), fewer wells down to one (which sums none), the
// not-a-number noise of a negative level and back, and a last step whose counts stay.
inline std::vector<Segment> scriptAt(const char* particles) {
  return {{"p f", 1},   {particles, 1},     {"f", 1},      {"s f", 20}, {"D D V V", 1}, {"s f", 150},
          {"R R", 1},   {"s f", 150},       {"s s f", 40}, {"M", 1},    {"s f", 150},   {"r D D D", 1},
          {"s f", 150}, {"m m", 1},         {"s f", 150},  {"m", 1},    {"s f", 30},    {"M M v R", 1},
          {"s f", 150}, {"d d d d d d", 1}, {"s f", 5},    {"D D", 1},  {"s f", 100},   {"s", 1}};
}

// Sixteen presses of N reach the cap of 1000; n and N once more on the way.
constexpr const char* thousandParticleKeys = "N N N N N N N N n N N N N N N N N N N";

// Calls differs(name, index) for every value of the program's state whose bits are not the
// reference's (index 0 for a single value).
template <typename Differs>
void compareWithReference(const reference::Model& m, Differs differs) {
  const auto value = [&differs](const char* name, int32_t index, const auto& have, const auto& want) {
    const auto wanted = static_cast<std::remove_cv_t<std::remove_reference_t<decltype(have)>>>(want);
    if (std::memcmp(&have, &wanted, sizeof wanted) != 0) differs(name, index);
  };
  const auto table = [&value](const char* name, const auto& have, const auto& want) {
    for (int32_t i = 0; i < have.count; i++) value(name, i, have[i], want[i]);
  };
  value("wellCount", 0, wellCount, m.wellCount);
  value("particleCount", 0, particleCount, m.particleCount);
  value("noiseLevel", 0, noiseLevel, m.noiseLevel);
  value("wellDepth", 0, wellDepth, m.wellDepth);
  value("irregularity", 0, irregularity, m.irregularity);
  value("plotScaleX", 0, plotScaleX, m.plotScaleX);
  value("noiseAmplitude", 0, noiseAmplitude, m.noiseAmplitude);
  value("mobilityStep", 0, mobilityStep, m.mobilityStep);
  value("leftEdge", 0, leftEdge, m.leftEdge);
  value("rightEdge", 0, rightEdge, m.rightEdge);
  value("potentialSum", 0, potentialSum, m.potentialSum);
  value("gradientSum", 0, gradientSum, m.gradientSum);
  value("randomSeed", 0, randomSeed, m.generator.seed);
  value("secondSeed", 0, secondSeed, m.generator.second);
  value("lastOutput", 0, lastOutput, m.generator.last);
  table("shuffleTable", *shuffleTable, m.generator.table);
  table("positions", positions, m.positions);
  table("gradients", gradients, m.gradients);
  table("noiseSamples", noiseSamples, m.noise);
  table("wellOffsets", wellOffsets, m.offsets);
  table("histogram", histogram, m.histogram);
}

}  // namespace golden
