"""The native program under an Xvfb server of its own, for the page tests to compare the
console with: the server picks its display (-displayfd), keeps running when clients leave
(-noreset) and is stopped by its own pid; keys go in with xdotool."""

import os
import subprocess
import threading
import time


def wait_for(seconds, check):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.05)
    return False


def end_process(process, seconds=10):
    """Asks the process to end, and kills it if it has not within the given seconds."""
    process.terminate()
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def succeeds(env, *argv):
    return subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


class NativeProgram:
    def __init__(self, binary):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                                      "-screen", "0", "640x480x24"], pass_fds=[write_end],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        assert number.isdigit(), "Xvfb reported no display"
        self.env = dict(os.environ, DISPLAY=":" + number)
        assert wait_for(30, lambda: succeeds(self.env, "xdotool", "getdisplaygeometry")), "no client can connect"
        self.program = subprocess.Popen([binary], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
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
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        try:
            self.program.stdin.close()
        except BrokenPipeError:
            pass
        self.reader.join(5)
        self.program.stdout.close()
        self.xvfb.terminate()
        self.xvfb.wait()
