#pragma once

struct State;

// One time step's work on the state: fresh noise, one Euler-Maruyama move of every particle
// with the gradients the last frame stored, the edge rules, the pair-separation counts.
void stepSimulation(State& state);

// The move and the two edge rules, particle by particle.
void moveParticles(State& state);
