#pragma once

// What a frame does to the simulation state, without drawing: the gradient at every
// particle in play into gradients, then an empty histogram. Headless runs (tests,
// benchmarks, experiments) call this where the window would draw a frame.
void updateFrameState();

// gradients[i] = dU/dx at positions[i] for every particle in play; potentialSum is left at
// the potential of the last one.
void storeGradients();

// Every bin of histogram back to 0.
void clearHistogram();

// ratioTextRed and ratioTextGreen for noiseLevel / wellDepth: red from 0.5 up, green below
// and for a ratio that is not a number.
void updateRatioColour();
