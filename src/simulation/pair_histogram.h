#pragma once

struct State;

// The histogram of pair separations: the step adds to it, the frame reads and empties it.

// Adds the separations of the pairs (i, i + j), i and j in 0 .. P/2 - 2, to histogram.
// A separation of 60 or more is not counted, and a bin never passes 2^31 - 1.
void countPairSeparations(State& state);

// Every bin of histogram back to 0.
void clearHistogram(State& state);
