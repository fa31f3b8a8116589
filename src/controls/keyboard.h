#pragma once

#include <iosfwd>

struct State;

// What a key did.
enum class KeyEffect {
  ignored,  // not one of the program's keys: nothing changed, nothing written
  changed,  // a parameter changed and its echo was written
  end,      // Esc: the program ends; nothing changed
};

// One key on the state: its parameter changed by a fixed step, the values derived from it
// brought up to date, and the new value echoed on console. Every front end's key goes here.
KeyEffect pressKey(State& state, unsigned char key, std::ostream& console);

// The window's keyboard callback on the program's state: pressKey with the standard output
// as the console, and Esc ends the process with status 0.
void keyboard(State& state, unsigned char key, int x, int y);
