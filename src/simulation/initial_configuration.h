#pragma once

// 200 particles in eight alternating groups at +b and -b, fresh well offsets, an empty
// histogram. Start-up runs it once, before the window exists.
void placeParticles();

// The state start-up leaves before the window opens: restoreLoadValues, then placeParticles.
// Allocates nothing once the random source's table exists.
void restoreStartState();
