/*
 * Runs the program under test as a child process with pipes on its standard streams, and watches
 * and drives its window through the X display. The constructor forks and starts two reader
 * threads, which gather output and errors under one mutex and wake the waiting calls. Window
 * searches and captures open a display connection of their own each time, while keys go through
 * xdotool. The child is reaped in running or waitForExit, which record that in exited_, so the pid
 * is not signalled once it may belong to another process.
 */
#include "support/program.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "support/child_process.h"

#ifndef QUELVANTA_BINARY
#error "QUELVANTA_BINARY must name the program under test"
#endif

const char* quelvantaBinary() { return QUELVANTA_BINARY; }

namespace {

// The pointers lead into the strings of words, which must stay alive and unchanged until exec. The
// closing null is what exec takes as the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (auto& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

// Searches depth first, testing a window before its children, and stops at the first match.
// Without a match found is left as it was, so callers recognise failure by an id still 0.
bool findWindow(Display* d, Window w, WindowInfo* found) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) != 0 && name != nullptr) {
    const std::string title = name;
    XFree(name);
    if (title == "Quelvanta") {
      XWindowAttributes a;
      XGetWindowAttributes(d, w, &a);
      Window child;
      int rx = 0, ry = 0;
      // The attributes give a position relative to the parent window, which may be a window
      // manager's frame; translating the window's own origin gives its place on the root.
      XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
      found->id = w;
      found->x = rx;
      found->y = ry;
      found->width = a.width;
      found->height = a.height;
      found->viewable = a.map_state == IsViewable;
      found->title = title;
      return true;
    }
  }
  Window root, parent;
  Window* children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n) == 0) return false;
  bool hit = false;
  for (unsigned int i = 0; i < n && !hit; i++) hit = findWindow(d, children[i], found);
  if (children != nullptr) XFree(children);
  return hit;
}

}  // namespace

ProgramRun::ProgramRun(const std::string& display, std::vector<std::string> extraArgs,
                       const std::string& stdinFromFile, const std::string& stdoutToFile,
                       const std::vector<int>& closedDescriptors, const std::vector<std::string>& environment)
    : display_(display) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> words{quelvantaBinary()};
  for (auto& a : extraArgs) words.push_back(a);
  // putenv keeps the pointer it is given rather than a copy, so the child needs writable strings
  // that last until exec.
  std::vector<std::string> settings = environment;
  // Taken before the fork, so that the child can tell whether its parent has already gone.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    endWithParent(parent);
    if (stdinFromFile.empty()) {
      dup2(in[0], 0);
    } else {
      const int f = open(stdinFromFile.c_str(), O_RDONLY);
      dup2(f, 0);
    }
    if (stdoutToFile.empty()) {
      dup2(out[1], 1);
    } else {
      const int f = open(stdoutToFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(f, 1);
      close(f);
    }
    dup2(err[1], 2);
    // This comes after the dup2 calls, which would otherwise open descriptors 0 to 2 again.
    for (int fd : closedDescriptors) close(fd);
    // If the child kept in[1], it would hold its own input open and never see its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    setenv("DISPLAY", display.c_str(), 1);
    for (std::string& setting : settings) putenv(setting.data());
    auto argv = argvOf(words);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The readers see the end of a stream only when every write end is closed, the parent's copies
  // included.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  stdinFd_ = in[1];
  const bool inputClosed =
      std::find(closedDescriptors.begin(), closedDescriptors.end(), 0) != closedDescriptors.end();
  if (!stdinFromFile.empty() || inputClosed) closeInput();
  // Both streams are drained at the same time, so the program cannot block on a full pipe of one
  // while the other is being read. The descriptor is captured by value because the array ends with
  // the constructor.
  outReader_ = std::thread([this, fd = out[0]] { readLoop(fd, &out_); });
  errReader_ = std::thread([this, fd = err[0]] { readLoop(fd, &err_); });
}

// The readers use this object's buffers and mutex, so both are joined before the members go.
// Killing the program first lets their streams end.
ProgramRun::~ProgramRun() {
  closeInput();
  if (!exited_) {
    kill(pid_, SIGKILL);
    waitForExit(std::chrono::milliseconds(5000));
  }
  if (outReader_.joinable()) outReader_.join();
  if (errReader_.joinable()) errReader_.join();
}

// The blocking read happens outside the lock, so output() and the waits stay usable meanwhile. The
// last step lowers openStreams_, which tells waiters that no more will come from this stream.
void ProgramRun::readLoop(int fd, std::string* sink) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    sink->append(buffer, static_cast<size_t>(n));
    changed_.notify_all();
  }
  close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  openStreams_--;
  changed_.notify_all();
}

// A pipe may take just part of the text, so the loop goes on from the first byte not yet written.
void ProgramRun::writeInput(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(stdinFd_, text.data() + done, text.size() - done);
    if (n <= 0) throw std::runtime_error("writing to the program's input failed");
    done += static_cast<size_t>(n);
  }
}

// The -1 makes a second call harmless, as when the destructor follows an earlier close.
void ProgramRun::closeInput() {
  if (stdinFd_ >= 0) close(stdinFd_);
  stdinFd_ = -1;
}

std::string ProgramRun::output() {
  std::lock_guard<std::mutex> lock(mutex_);
  return out_;
}

std::string ProgramRun::errors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return err_;
}

// Searches everything written since the start, so text that has already arrived succeeds at once.
// The wait also ends when both streams have, hence the second search to tell the two outcomes
// apart.
bool ProgramRun::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return out_.find(text) != std::string::npos || openStreams_ == 0;
  }) && out_.find(text) != std::string::npos;
}

WindowInfo ProgramRun::window() {
  WindowInfo info;
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) return info;
  findWindow(d, DefaultRootWindow(d), &info);
  XCloseDisplay(d);
  return info;
}

// A window counts once it is viewable, not merely created. The wait gives up early when the
// program has ended.
bool ProgramRun::waitForWindow(std::chrono::milliseconds timeout, WindowInfo* info) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    WindowInfo w = window();
    if (w.id != 0 && w.viewable) {
      if (info != nullptr) *info = w;
      return true;
    }
    if (!running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void ProgramRun::sendKeys(const std::vector<std::string>& keys) {
  const WindowInfo w = window();
  if (w.id == 0) throw std::runtime_error("no window to send keys to");
  const std::string id = std::to_string(w.id);
  // Focus the window once, then type through the XTEST extension, as a person would.
  runWithDisplay(display_, {"xdotool", "windowfocus", "--sync", id});
  // Each key waits for its own xdotool to finish, which keeps the keys in order.
  for (const auto& key : keys) {
    if (runWithDisplay(display_, {"xdotool", "key", "--clearmodifiers", key}) != 0) {
      throw std::runtime_error("xdotool could not type " + key);
    }
  }
}

// Returns an image of width 0 when there is no display, window or picture to read.
Image ProgramRun::capture() {
  Image image;
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) return image;
  WindowInfo w;
  if (findWindow(d, DefaultRootWindow(d), &w)) {
    XImage* x = XGetImage(d, w.id, 0, 0, w.width, w.height, AllPlanes, ZPixmap);
    if (x != nullptr) {
      image.width = w.width;
      image.height = w.height;
      image.pixels.resize(static_cast<size_t>(w.width) * w.height);
      for (int y = 0; y < w.height; y++) {
        for (int i = 0; i < w.width; i++)
          image.pixels[static_cast<size_t>(y) * w.width + i] = XGetPixel(x, i, y) & 0xFFFFFF;
      }
      XDestroyImage(x);
    }
  }
  XCloseDisplay(d);
  return image;
}

// Takes at least one picture, even with a timeout of zero. An empty capture is never passed to
// done, and last receives the latest one even on failure.
bool ProgramRun::waitForPicture(const std::function<bool(const Image&)>& done,
                                std::chrono::milliseconds timeout, Image* last) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Image image = capture();
    const bool hit = image.width > 0 && done(image);
    if (last != nullptr) *last = image;
    if (hit) return true;
    if (std::chrono::steady_clock::now() > deadline || !running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool ProgramRun::running() {
  if (exited_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    // Death by a signal is reported as a shell does: SIGKILL, number 9, gives 137.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// Returns the exit status, or -1 when the program overran the timeout and was killed here.
int ProgramRun::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      exited_ = true;
      exitStatus_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Let the readers take in everything the program wrote before it ended.
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait is bounded because a process the program started may still hold the pipes open.
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return openStreams_ == 0; });
  return exitStatus_;
}

// Makes a key symbol typable on the display; one that already has a keycode leaves the keyboard
// map untouched.
bool bindKeysym(const std::string& display, const std::string& keysymName) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  bool bound = sym != NoSymbol && XKeysymToKeycode(d, sym) != 0;
  if (sym != NoSymbol && !bound) {
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(d, &first, &last);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &perCode);
    // The highest keycode without any symbol is free for the new one.
    for (int code = last; code >= first && !bound; code--) {
      bool empty = true;
      // The map holds perCode entries for each keycode, starting at first: with first 8 and
      // perCode 7, code 10 owns entries 14 to 20.
      for (int s = 0; s < perCode; s++) empty = empty && map[(code - first) * perCode + s] == NoSymbol;
      if (!empty) continue;
      KeySym lower = 0, upper = 0;
      XConvertCase(sym, &lower, &upper);
      // The first entry is typed plain and the second with Shift.
      KeySym pair[2] = {lower, upper};
      XChangeKeyboardMapping(d, code, 2, pair, 1);
      // Waits until the server has handled the change, so keys sent afterwards find the new
      // mapping.
      XSync(d, False);
      bound = true;
    }
    XFree(map);
  }
  XCloseDisplay(d);
  return bound;
}

// Blocks until the command ends. A command that cannot be executed gives 127; a failed fork or
// death by a signal gives -1. Standard error stays connected, so the command's complaints remain
// visible.
int runWithDisplay(const std::string& display, const std::vector<std::string>& argv) {
  std::vector<std::string> words = argv;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    endWithParent(parent);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    setenv("DISPLAY", display.c_str(), 1);
    auto av = argvOf(words);
    execvp(av[0], av.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
