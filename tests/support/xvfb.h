#pragma once

#include <sys/types.h>

#include <string>

// An Xvfb server of the test's own: a free display number chosen by the server
// (-displayfd), a 24-bit screen, no reset when the last client leaves. The constructor
// returns once a client can connect; the destructor stops the server by its process id, and
// a test process that ends without it (a crash) takes the server with it.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};
