#pragma once

// The toolkit's keyboard callback: one key changes one parameter, brings its derived values
// up to date and echoes the new value on standard output. Esc ends the process.
void keyboard(unsigned char key, int x, int y);
