#pragma once

#include <cstdint>

// What a frame does to the simulation state. The window's display() calls these while it
// draws; headless runs (tests, benchmarks, experiments) call updateFrameState where a window
// would draw a frame, so both run the same loop.

// Draws particle i, whose potential the loop has just evaluated; the window's part of the loop.
using ParticleDrawing = void (*)(int32_t particle, double potential);

// For each particle i in play, in order: the potential at positions[i], gradients[i] = its
// slope, then draw(i, U) when a window draws the frame. potentialSum is left at the
// potential of the last one.
void storeGradients(ParticleDrawing draw = nullptr);

// Every bin of histogram back to 0.
void clearHistogram();

// ratioTextRed and ratioTextGreen for noiseLevel / wellDepth: red from 0.5 up, green below
// and for a ratio that is not a number. A slot of the frame's texts, set by display().
void updateRatioColour();

// The frame's work for the simulation, without drawing: storeGradients, then clearHistogram.
void updateFrameState();
