#pragma once

// One time step's work on the state: fresh noise, one Euler-Maruyama move of every particle
// with the gradients the last frame stored, the edge rules, the pair-separation counts.
void stepSimulation();

// The move and the two edge rules, particle by particle.
void moveParticles();

// Adds the separations of the pairs (i, i + j), i and j in 0 .. P/2 - 2, to histogram.
// A separation of 60 or more is not counted, and a bin never passes 2^31 - 1.
void countPairSeparations();
