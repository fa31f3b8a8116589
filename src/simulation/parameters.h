#pragma once

#include <cstdint>

// Every change a key makes to the parameters, with the recomputation of what follows from
// it. keyboard() dispatches to the key operations; tests, benchmarks and experiments call
// the same ones, or the setters below, instead of repeating the rules.

// The front end's report of a key's change (the console echo), run at the place it has among
// the key's steps; none when null.
using ChangeReport = void (*)();

void raiseNoiseLevel(ChangeReport report = nullptr);    // D: +0.4, noiseAmplitude, report
void lowerNoiseLevel(ChangeReport report = nullptr);    // d: -0.4, report, noiseAmplitude
void raiseWellDepth(ChangeReport report = nullptr);     // V: +1, report
void lowerWellDepth(ChangeReport report = nullptr);     // v: -1, report
void raiseIrregularity(ChangeReport report = nullptr);  // R: +spacing/10, offsets, edges, report
void lowerIrregularity(ChangeReport report = nullptr);  // r: -spacing/10, offsets, edges, report
void doubleWellCount(ChangeReport report = nullptr);    // M: x2 up to 1024, report, geometry
void halveWellCount(ChangeReport report = nullptr);     // m: /2, report, geometry
void addParticles(ChangeReport report = nullptr);       // N: +50 up to 1000, report
void removeParticles(ChangeReport report = nullptr);    // n: -50, report

// A parameter set to any value, with the same recomputations as its keys.
void setNoiseLevel(double level);
void setWellDepth(double depth);
// Fresh offsets for the current wells, then the edges, as R and r do.
void setIrregularity(double scale);
// count from 0 to maxWellCount, the room of wellOffsets.
void setWellCount(int32_t count);
// count up to maxParticleCount, the room of the particle tables.
void setParticleCount(int32_t count);
