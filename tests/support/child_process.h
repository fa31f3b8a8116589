#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

// Called in a child right after fork, with the pid of the process that forked: the child is
// killed as soon as the test process ends, however it ends (a crash, the case time limit,
// CTest's kill), instead of living on. If the parent is already gone the child ends at once.
// The kernel sends the signal when the forking thread ends, so the harness starts its
// processes from the test's own thread, never from a thread that ends before the test.
inline void endWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
}
