#pragma once

#include <cstdint>

struct State;

// Every change a key makes to the parameters, with the recomputation of what follows from
// it. The keyboard dispatches to the key operations (controls/key_list.h names each key's);
// tests, benchmarks and experiments call the same ones, or the setters below, instead of
// repeating the rules.

// The front end's report of a key's change (the console echo), run at the place it has among
// the key's steps: a function and what it needs, so that nothing is allocated; none when null.
struct ChangeReport {
  void (*function)(void* context) = nullptr;
  void* context = nullptr;
  void operator()() const {
    if (function != nullptr) function(context);
  }
};

// A report that calls f(), which must outlive it.
template <typename F>
ChangeReport reportThrough(F& f) {
  return {[](void* context) { (*static_cast<F*>(context))(); },
          const_cast<void*>(static_cast<const void*>(&f))};
}

void raiseNoiseLevel(State& state, ChangeReport report = {});    // D: +0.4, noiseAmplitude, report
void lowerNoiseLevel(State& state, ChangeReport report = {});    // d: -0.4, report, noiseAmplitude
void raiseWellDepth(State& state, ChangeReport report = {});     // V: +1, report
void lowerWellDepth(State& state, ChangeReport report = {});     // v: -1, report
void raiseIrregularity(State& state, ChangeReport report = {});  // R: +spacing/10, offsets, edges, report
void lowerIrregularity(State& state, ChangeReport report = {});  // r: -spacing/10, offsets, edges, report
void doubleWellCount(State& state, ChangeReport report = {});    // M: x2 up to 1024, report, geometry
void halveWellCount(State& state, ChangeReport report = {});     // m: /2, report, geometry
void addParticles(State& state, ChangeReport report = {});       // N: +50 up to 1000, report
void removeParticles(State& state, ChangeReport report = {});    // n: -50, report

// A parameter set to any value, with the same recomputations as its keys.
void setNoiseLevel(State& state, double level);
void setWellDepth(State& state, double depth);
// Fresh offsets for the current wells, then the edges, as R and r do.
void setIrregularity(State& state, double scale);
// count from 0 to maxWellCount, the room of wellOffsets.
void setWellCount(State& state, int32_t count);
// count up to maxParticleCount, the room of the particle tables.
void setParticleCount(State& state, int32_t count);
