#include "view/gl_window.h"

#include <GL/glut.h>
// After glut.h, which defines what it needs.
#include <GL/freeglut_ext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "frame/startup.h"
#include "view/display.h"

namespace {

// glutInit may run once in a process; every case runs in a process of its own.
bool toolkitUsed = false;

void drawNothing() {}

}  // namespace

int FramePixels::count(uint32_t colour, int c0, int c1, int r0, int r1) const {
  int n = 0;
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++) n += at(c, r) == colour;
  return n;
}

int FramePixels::countOther(uint32_t colour, int c0, int c1, int r0, int r1) const {
  int n = 0;
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++) n += at(c, r) != colour && at(c, r) != white;
  return n;
}

std::vector<int> FramePixels::rowsOf(uint32_t colour, int column, int r0, int r1) const {
  std::vector<int> rows;
  for (int r = r0; r <= r1; r++)
    if (at(column, r) == colour) rows.push_back(r);
  return rows;
}

void FramePixels::save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  for (int r = height - 1; r >= 0; r--) {
    for (int c = 0; c < width; c++) {
      const uint32_t p = at(c, r);
      out.put(static_cast<char>(p >> 16))
          .put(static_cast<char>((p >> 8) & 0xFF))
          .put(static_cast<char>(p & 0xFF));
    }
  }
}

void GlWindow::SetUp() {
  if (toolkitUsed) GTEST_SKIP() << "one case per process: run with --gtest_filter or through ctest";
  toolkitUsed = true;
  setenv("DISPLAY", server.display().c_str(), 1);

  // What start-up does between the introduction and the event loop.
  int argc = 1;
  char name[] = "view_frame_test";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(300, 300);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  window = glutCreateWindow("Quelvanta");
  initScene();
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

FramePixels GlWindow::readBackBuffer() {
  glFinish();
  FramePixels frame;
  frame.width = 300;
  frame.height = 300;
  frame.pixels.resize(300 * 300);
  // Mesa's software path under Xvfb keeps no front buffer of its own (GL_FRONT reads back
  // black); its swap copies the back buffer into the window and leaves it as it was.
  std::vector<unsigned char> rgb(300 * 300 * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 300, 300, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  for (size_t i = 0; i < frame.pixels.size(); i++)
    frame.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return frame;
}

FramePixels GlWindow::drawFrame() {
  display();
  const FramePixels frame = readBackBuffer();

  // Those must be the pixels the window shows; the window's contents settle that.
  Display* x = glXGetCurrentDisplay();
  XImage* shown = XGetImage(x, glXGetCurrentDrawable(), 0, 0, 300, 300, AllPlanes, ZPixmap);
  EXPECT_NE(shown, nullptr);
  if (shown != nullptr) {
    int differing = 0;
    for (int row = 0; row < 300; row++)
      for (int column = 0; column < 300; column++)
        differing += (XGetPixel(shown, column, 299 - row) & 0xFFFFFF) != frame.at(column, row);
    XDestroyImage(shown);
    EXPECT_EQ(differing, 0) << "the pixels read back differ from the window's";
  }

  if (const char* dir = getenv("QUELVANTA_FRAME_DUMP")) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    frame.save(std::string(dir) + "/" + name + ".ppm");
  }
  return frame;
}
