#pragma once

// The key path of the page's toolkit loop: calls the registered keyboard callback, as the
// native toolkit does for a key typed into the window.
void deliverKey(unsigned char key);
