"""The native program under an Xvfb server of its own (xvfb.Xvfb), for the page tests to compare
the console with; keys go in with xdotool. wait_for and end_process are the harness's own
(processes.py), here for the modules that take them from this one."""

import os
import subprocess
import threading

from processes import end_process, wait_for
from xvfb import Xvfb


class NativeProgram:
    def __init__(self, binary):
        self.xvfb = Xvfb("640x480x24")
        self.env = self.xvfb.env
        try:
            self.program = subprocess.Popen([binary], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL)
        except BaseException:
            self.xvfb.stop()
            raise
        self.out = b""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            chunk = os.read(self.program.stdout.fileno(), 65536)
            if not chunk:
                return
            with self.lock:
                self.out += chunk

    def output(self):
        with self.lock:
            return self.out

    def type_line(self, text):
        self.program.stdin.write(text.encode())
        self.program.stdin.flush()

    def window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quelvanta$"], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def send_keys(self, keys):
        assert wait_for(30, lambda: self.window() is not None), "no window"
        window = self.window()
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "40"] + keys, env=self.env, check=True)

    def wait_for_exit(self, seconds):
        try:
            return self.program.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        end_process(self.program)
        try:
            self.program.stdin.close()
        except BrokenPipeError:
            pass
        self.reader.join(5)
        self.program.stdout.close()
        self.xvfb.stop()
