#include "frame/startup.h"

#include <GL/glut.h>
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "controls/keyboard.h"
#include "frame/introduction.h"
#include "frame/program.h"
#include "simulation/idle.h"
#include "view/display.h"

namespace {

// The program's one simulation. Made during static initialisation, as the state of a program
// of process-wide variables is, and released at exit in the reverse order of its creation.
State programState;

// The window's frame from one display to the next: fixed storage, nothing allocated per frame.
core::Frame windowFrame;

DiscPainter windowDiscPainter = paintDiscOutline;

}  // namespace

void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free number, and every one below fd is open by now.
    open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void initScene() {
  glClearColor(1.0, 1.0, 1.0, 0.0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
}

int openSimulationWindow(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(300, 300);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  int window = glutCreateWindow("Quelvanta");
  initScene();
  return window;
}

int runProgram(int argc, char** argv, DiscPainter paintDisc) {
  writeIntroduction(std::cout);
  // cin is tied to cout, so the introduction is flushed before the wait. White space is
  // skipped: a bare Enter keeps it waiting; end of input lets start-up go on at once.
  char c;
  std::cin >> c;
  core::start(programState);
  openSimulationWindow(argc, argv);
  windowDiscPainter = paintDisc;
  // GLUT's callbacks carry no data of their own: each hands the one State to its room's own.
  glutKeyboardFunc([](unsigned char key, int x, int y) { keyboard(programState, key, x, y); });
  glutDisplayFunc([] { display(programState, windowFrame, windowDiscPainter); });
  glutIdleFunc([] { idle(programState); });
  glutMainLoop();
  return 0;
}
