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

#include "controls/keyboard.h"
#include "frame/startup.h"
#include "support/xvfb.h"
#include "view/display.h"

namespace {

void drawNothing() {}

// The toolkit starts once in a process: a second glutInit after glutExit, on a second
// server, ends in an X error that ends the process. So one server and one window serve every
// case an executable runs; each case brings its own State and frame.
struct SharedWindow {
  XvfbServer server;
  int window = 0;
  bool mapped = false;
};
SharedWindow* shared = nullptr;

// Once every case has run: the window closed and the connection with it before the server
// goes away, so that nothing talks to a dead server at exit.
class SharedWindowEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (shared == nullptr) return;
    if (shared->window != 0) {
      glutDestroyWindow(shared->window);
      glutMainLoopEvent();
      glutExit();
    }
    delete shared;
    shared = nullptr;
  }
};
::testing::Environment* const sharedWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedWindowEnvironment);

// The window as start-up opens it, once it is on the screen: the frame's pixels exist only
// from then on.
void openSharedWindow() {
  shared = new SharedWindow;
  setenv("DISPLAY", shared->server.display().c_str(), 1);
  // What start-up does between the introduction and the event loop.
  int argc = 1;
  char name[] = "view_frame_test";
  char* argv[] = {name, nullptr};
  shared->window = openSimulationWindow(argc, argv);
  glutDisplayFunc(drawNothing);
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
  shared->mapped = true;
}

}  // namespace

void GlWindow::SetUp() {
  if (shared == nullptr) openSharedWindow();
  ASSERT_TRUE(shared->mapped) << "the window could not be opened";
  // An error a case before left must not show in this one's checks.
  while (glGetError() != GL_NO_ERROR) {
  }
}

void GlWindow::pressKeys(const char* keys) {
  for (const char* k = keys; *k != '\0'; k++) pressKey(state, static_cast<unsigned char>(*k), console);
}

Image GlWindow::readBackBuffer() {
  glFinish();
  Image picture;
  picture.width = 300;
  picture.height = 300;
  picture.pixels.resize(300 * 300);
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
      picture.pixels[static_cast<size_t>(y) * 300 + x] =
          (uint32_t{row[3 * x]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
    }
  }
  return picture;
}

Image GlWindow::drawFrame() {
  display(state, *frame);
  const Image picture = readBackBuffer();

  // Those must be the pixels the window shows; the window's contents settle that.
  Display* x = glXGetCurrentDisplay();
  XImage* shown = XGetImage(x, glXGetCurrentDrawable(), 0, 0, 300, 300, AllPlanes, ZPixmap);
  EXPECT_NE(shown, nullptr);
  if (shown != nullptr) {
    int differing = 0;
    for (int y = 0; y < 300; y++)
      for (int x = 0; x < 300; x++) differing += (XGetPixel(shown, x, y) & 0xFFFFFF) != picture.at(x, y);
    XDestroyImage(shown);
    EXPECT_EQ(differing, 0) << "the pixels read back differ from the window's";
  }

  if (const char* dir = getenv("QUELVANTA_FRAME_DUMP")) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    writePicture(picture, std::string(dir) + "/" + name + ".png");
  }
  return picture;
}
