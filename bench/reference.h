#pragma once

// The plain forms of two hot loops, kept beside the program's own to measure them against
// and to check them by: same state, same order of operations, none of the shortcuts.

// Adds the step's pair separations to histogram in one table, sample after sample.
void countPairSeparationsStraightforward();

// potentialSum and gradientSum summed over every well, whether or not it can reach x.
void evaluatePotentialFullSum(double x);
