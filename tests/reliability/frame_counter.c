/* Preloaded into the program by scripts/valgrind-session: counts the frames the program
 * swaps and keeps the count in the file named by QUELVANTA_FRAME_COUNT_FILE, so that the
 * session can wait for frames instead of guessing a time. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void (*realSwapBuffers)(void);
static long frames;
static int countFd = -2;

void glutSwapBuffers(void) {
  if (realSwapBuffers == NULL) realSwapBuffers = (void (*)(void))dlsym(RTLD_NEXT, "glutSwapBuffers");
  realSwapBuffers();
  frames++;
  if (countFd == -2) {
    const char* path = getenv("QUELVANTA_FRAME_COUNT_FILE");
    countFd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  }
  if (countFd >= 0) {
    char text[32];
    const int n = snprintf(text, sizeof text, "%-20ld\n", frames);
    if (pwrite(countFd, text, (size_t)n, 0) != n) countFd = -1;
  }
}
