#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/image.h"

struct WindowInfo {
  unsigned long id = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
  std::string title;
};

// The real quelvanta binary on a given display: standard input through a pipe, standard
// output collected as it arrives, standard error kept apart. The program ends with the test
// process if the test does not end it first.
class ProgramRun {
 public:
  // extraArgs go on the command line after the program's name. When stdinFromFile is
  // given, standard input is that file instead of a pipe. When stdoutToFile is given,
  // standard output goes to that file (created or emptied) and output() stays empty. The
  // descriptors among 0, 1 and 2 named in closedDescriptors start closed in the program.
  // Each "NAME=value" of environment is set in the program's environment.
  explicit ProgramRun(const std::string& display, std::vector<std::string> extraArgs = {},
                      const std::string& stdinFromFile = "", const std::string& stdoutToFile = "",
                      const std::vector<int>& closedDescriptors = {},
                      const std::vector<std::string>& environment = {});
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void writeInput(const std::string& text);
  void closeInput();

  std::string output();  // standard output so far
  std::string errors();  // standard error so far
  // True once standard output contains text (or the process has ended without it).
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);

  // The program's top-level window titled "Quelvanta", once it is viewable.
  bool waitForWindow(std::chrono::milliseconds timeout, WindowInfo* info = nullptr);
  WindowInfo window();

  // Key names as xdotool takes them ("D", "Escape", "Return", "space", "0xe9" ...), typed
  // into the program's window one by one.
  void sendKeys(const std::vector<std::string>& keys);
  Image capture();
  // Captures until done(picture) holds; false on timeout. The last capture goes to *last.
  bool waitForPicture(const std::function<bool(const Image&)>& done, std::chrono::milliseconds timeout,
                      Image* last = nullptr);

  // Exit status once the process ends, -1 on timeout (the process is then killed), or
  // 128 + signal when a signal ended it.
  int waitForExit(std::chrono::milliseconds timeout);
  bool running();
  pid_t pid() const { return pid_; }

 private:
  void readLoop(int fd, std::string* sink);

  std::string display_;
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int exitStatus_ = -1;
  bool exited_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string out_;
  std::string err_;
  int openStreams_ = 2;
  std::thread outReader_;
  std::thread errReader_;
};

// Path of the binary under test, set by the build.
const char* quelvantaBinary();

// Gives the keysym (an X keysym name such as "eacute") a keycode of its own on the display,
// unless one already carries it. Call it before the program starts: xdotool would
// otherwise remap a keycode for the one key and restore it at once, and a client that
// looks the key up after the restore sees no symbol and loses the key.
bool bindKeysym(const std::string& display, const std::string& keysymName);

// Runs a command with DISPLAY set, returns its exit status. It ends with the test process.
int runWithDisplay(const std::string& display, const std::vector<std::string>& argv);
