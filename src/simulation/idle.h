#pragma once

// The toolkit's idle callback: stepSimulation, then a redisplay request. Built with the
// window code, since it is the one place the simulation asks the toolkit for anything.
void idle();
