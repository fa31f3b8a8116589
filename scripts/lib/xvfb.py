"""An X server of the caller's own, the one way the Python harness and the shell library start
one: Xvfb picks its display (-displayfd, so no one else's display is touched), keeps running
when clients leave (-noreset), takes no TCP, is waited for until a client's connection setup
succeeds, and is stopped by its own pid. It gets SIGTERM when the thread that started it ends,
so a harness that crashes or is killed still takes its server with it.

As a program, for the shell library (scripts/lib/common.sh):
    python3 xvfb.py [SCREEN]    (default 1024x768x24)
starts a server, prints its display and pid on one line once a client can connect, and stops
it on SIGTERM or SIGHUP, or when its own parent ends."""

import ctypes
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

from processes import end_process, wait_for

PR_SET_PDEATHSIG = 1
_prctl = ctypes.CDLL(None, use_errno=True).prctl


def _set_parent_death_signal(number):
    if _prctl(PR_SET_PDEATHSIG, number, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_PDEATHSIG)")


def _dies_with(parent):
    """The child's first act: end with its parent; if the parent is already gone, end now."""
    def prepare():
        _set_parent_death_signal(signal.SIGTERM)
        if os.getppid() != parent:
            os._exit(1)
    return prepare


def _read_number(fd, seconds):
    """The display number Xvfb writes once it takes clients, None if it ends or takes too long."""
    deadline = time.monotonic() + seconds
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 64)
        if not chunk:
            break
        data += chunk
    text = data.decode(errors="replace").strip()
    return int(text) if text.isdigit() else None


def accepts_client(number):
    """True when the X protocol's connection setup on the display's local socket (the abstract
    one Xlib tries first, then the file) gets the answer Success."""
    for address in ("\0/tmp/.X11-unix/X%d" % number, "/tmp/.X11-unix/X%d" % number):
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
                client.settimeout(5)
                client.connect(address)
                # Little-endian, protocol 11.0, no authorisation: what a local client sends first.
                client.sendall(struct.pack("<cxHHHH2x", b"l", 11, 0, 0, 0))
                return client.recv(1) == b"\x01"
        except OSError:
            continue
    return False


class Xvfb:
    """One Xvfb server: display (":N"), number, pid and env (this environment with DISPLAY set).
    Raises RuntimeError, with the server's own messages, when it does not come up."""

    def __init__(self, screen="1024x768x24", seconds=30):
        if shutil.which("Xvfb") is None:
            raise RuntimeError("missing tool: Xvfb (Debian package xvfb), needed for an X server of the test's own")
        self.log = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp", "-screen", "0", screen],
                pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log,
                preexec_fn=_dies_with(os.getpid()))
        except BaseException:
            os.close(read_end)
            self.log.close()
            raise
        finally:
            os.close(write_end)
        self.pid = self.process.pid
        try:
            with os.fdopen(read_end, "rb") as numbers:
                self.number = _read_number(numbers.fileno(), seconds)
            if self.number is None:
                raise RuntimeError("Xvfb reported no display within %d s%s" % (seconds, self._messages()))
            self.display = ":%d" % self.number
            self.env = dict(os.environ, DISPLAY=self.display)
            if not wait_for(seconds, self._takes_a_client):
                raise RuntimeError("no client can connect to Xvfb on %s within %d s%s" %
                                   (self.display, seconds, self._messages()))
        except BaseException:
            self.stop()
            raise

    def _takes_a_client(self):
        if self.process.poll() is not None:
            raise RuntimeError("Xvfb on %s ended with status %d%s" % (self.display, self.process.returncode,
                                                                     self._messages()))
        return accepts_client(self.number)

    def _messages(self):
        self.log.seek(0)
        text = self.log.read().decode(errors="replace").strip()
        return "; it wrote:\n" + text if text else ""

    def stop(self):
        end_process(self.process)
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()


def main(argv):
    usage = "usage: python3 xvfb.py [SCREEN]   (WIDTHxHEIGHTxDEPTH, default 1024x768x24)"
    if len(argv) > 2 or (len(argv) == 2 and not re.fullmatch(r"[1-9][0-9]*x[1-9][0-9]*x(8|16|24|32)", argv[1])):
        print(usage, file=sys.stderr)
        return 2
    # The shell that started this may end without a word (killed, or its trap never ran): the
    # server goes with it.
    parent = os.getppid()
    _set_parent_death_signal(signal.SIGTERM)

    def end(number, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGHUP, end)
    if os.getppid() != parent:
        return 1
    try:
        server = Xvfb(*argv[1:])
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 1
    try:
        print(server.display, server.pid, flush=True)
        while True:
            signal.pause()
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
