#include "frame/startup.h"

#include <GL/glut.h>
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>

#include "controls/keyboard.h"
#include "simulation/idle.h"
#include "simulation/initial_configuration.h"

void writeIntroduction() {
  std::cout
      << std::string(30, '\n') << "\tBienvenido al programa 'Quelvanta'\n\n\n"
      << "Estas son las instrucciones:\n\n"
      << "1)Pulse D/d para aumentar/disminuir la intensidad del ruido. Sin ruido por defecto\n\n"
      << "2)Pulse V/v para aumentar/disminuir la profundidad de los pozos de potencial. Sin pozos por "
         "defecto.\n\n"
      << "3)Pulse R/r para cambiar la regularidad de las separaciones entre pozos. Regular por defecto\n\n"
      << "4)El n\u00famero inicial de part\u00edculas es n=200, pero esto puede ser lento en muchos "
         "ordenadores. "
         "\u00dasese N/n para aumentar/disminuir ese valor. Nm\u00e1ximo=1000\n\n"
      << "5)Pulse una tecla y luego Enter para empezar. Pulse Esc para salir del programa.";
  // Flushed here rather than by the read that follows, and an output that refused the text
  // must not silence the echoes that follow.
  std::cout.flush();
  std::cout.clear();
}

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

int runProgram(int argc, char** argv, DisplayCallback displayCallback) {
  writeIntroduction();
  // cin is tied to cout, so the introduction is flushed before the wait. White space is
  // skipped: a bare Enter keeps it waiting; end of input lets start-up go on at once.
  char c;
  std::cin >> c;
  startSimulationWindow(argc, argv, displayCallback);
  return 0;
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

void startSimulationWindow(int argc, char** argv, DisplayCallback displayCallback) {
  placeParticles();
  openSimulationWindow(argc, argv);
  glutKeyboardFunc(keyboard);
  glutDisplayFunc(displayCallback);
  glutIdleFunc(idle);
  glutMainLoop();
}
