#include "view/gl_window.h"

#include <GL/glut.h>
// After glut.h, which defines what it needs.
#include <GL/freeglut_ext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "frame/startup.h"
#include "view/display.h"

namespace {

// glutInit may run once in a process; every case runs in a process of its own.
bool toolkitUsed = false;

void drawNothing() {}

}  // namespace

void GlWindow::SetUp() {
  if (toolkitUsed) GTEST_SKIP() << "one case per process: run with --gtest_filter or through ctest";
  toolkitUsed = true;
  setenv("DISPLAY", server.display().c_str(), 1);

  // What start-up does between the introduction and the event loop.
  int argc = 1;
  char name[] = "view_frame_test";
  char* argv[] = {name, nullptr};
  window = openSimulationWindow(argc, argv);
  glutDisplayFunc(drawNothing);

  // The frame's pixels exist only once the window is on the screen.
  Display* x = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  ASSERT_NE(x, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    glutMainLoopEvent();
    XWindowAttributes a;
    if (XGetWindowAttributes(x, drawable, &a) != 0 && a.map_state == IsViewable) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window was never mapped";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  glutMainLoopEvent();
}

void GlWindow::TearDown() {
  // Close the connection before the server goes away, so nothing talks to a dead server
  // at exit.
  if (window != 0) {
    glutDestroyWindow(window);
    glutMainLoopEvent();
    glutExit();
  }
}

Image GlWindow::readBackBuffer() {
  glFinish();
  Image frame;
  frame.width = 300;
  frame.height = 300;
  frame.pixels.resize(300 * 300);
  // Mesa's software path under Xvfb keeps no front buffer of its own (GL_FRONT reads back
  // black); its swap copies the back buffer into the window and leaves it as it was.
  std::vector<unsigned char> rgb(300 * 300 * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 300, 300, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // The graphics library reads from the bottom row up.
  for (int y = 0; y < 300; y++) {
    const unsigned char* row = rgb.data() + 3 * 300 * static_cast<size_t>(299 - y);
    for (int x = 0; x < 300; x++) {
      frame.pixels[static_cast<size_t>(y) * 300 + x] =
          (uint32_t{row[3 * x]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
    }
  }
  return frame;
}

Image GlWindow::drawFrame() {
  display();
  const Image frame = readBackBuffer();

  // Those must be the pixels the window shows; the window's contents settle that.
  Display* x = glXGetCurrentDisplay();
  XImage* shown = XGetImage(x, glXGetCurrentDrawable(), 0, 0, 300, 300, AllPlanes, ZPixmap);
  EXPECT_NE(shown, nullptr);
  if (shown != nullptr) {
    int differing = 0;
    for (int y = 0; y < 300; y++)
      for (int x = 0; x < 300; x++) differing += (XGetPixel(shown, x, y) & 0xFFFFFF) != frame.at(x, y);
    XDestroyImage(shown);
    EXPECT_EQ(differing, 0) << "the pixels read back differ from the window's";
  }

  if (const char* dir = getenv("QUELVANTA_FRAME_DUMP")) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    writePicture(frame, std::string(dir) + "/" + name + ".png");
  }
  return frame;
}
