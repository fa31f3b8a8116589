#pragma once

// potentialSum = U(x) and gradientSum = dU/dx at x, summed over the wells from the
// rightmost (table entry 0) to the left.
void evaluatePotential(double x);

// A fresh offset for every well k < wellCount: (u - 0.5) * irregularity.
void randomizeWellOffsets();

// wellOffsetBound = the largest |offset| over the whole table. randomizeWellOffsets calls it;
// any other writer of wellOffsets (a test fixture) must call it too.
void refreshWellOffsetBound();
