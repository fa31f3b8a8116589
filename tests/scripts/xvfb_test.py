"""The one way the Python harness and the shell library start an X server (scripts/lib/xvfb.py,
and start_private_xvfb in scripts/lib/common.sh, which calls it): the server takes a client at
the asked size, is stopped by its pid, and ends with a harness that is killed outright.

    python3 xvfb_test.py"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

LIB = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
sys.path.insert(0, LIB)
from processes import end_process, wait_for  # noqa: E402


def geometry(env):
    return subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True, text=True,
                          check=True).stdout.strip()


def ended(pid):
    """True once the process is gone (a zombie no one has reaped yet counts as gone)."""
    try:
        with open("/proc/%d/status" % pid) as status:
            return any(line.split()[1:2] == ["Z"] for line in status if line.startswith("State:"))
    except FileNotFoundError:
        return True


# Each starts a server at 640x480, prints the server's display and pid on one line, then ends
# as asked: "stop" the ordinary way, "killed" by SIGKILL, with no chance to clean up.
HARNESSES = {
    "python": """import os, signal, sys
sys.path.insert(0, %(lib)r)
import xvfb
server = xvfb.Xvfb("640x480x24")
print(server.display, server.pid, flush=True)
if sys.stdin.readline().strip() == "killed":
    os.kill(os.getpid(), signal.SIGKILL)
server.stop()
""",
    "shell": """set -euo pipefail
source %(lib)r/common.sh
start_private_xvfb %(work)r 640x480x24
echo "$DISPLAY $xvfb_pid"
read -r how
[ "$how" != killed ] || kill -KILL $$
stop_private_xvfb
""",
}


class XvfbTest(unittest.TestCase):
    def start(self, harness):
        argv = [sys.executable, "-c"] if harness == "python" else ["bash", "-c"]
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        process = subprocess.Popen(argv + [HARNESSES[harness] % {"lib": LIB, "work": work.name}], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (end_process(process), process.stdin.close(), process.stdout.close()))
        display, pid = process.stdout.readline().split()
        return process, display, int(pid)

    def test_a_client_connects_at_the_size_asked_and_stop_ends_the_server(self):
        for harness in HARNESSES:
            with self.subTest(harness=harness):
                process, display, pid = self.start(harness)
                self.assertRegex(display, r"^:\d+$")
                self.assertFalse(ended(pid))
                self.assertEqual(geometry(dict(os.environ, DISPLAY=display)), "640 480")
                process.stdin.write("stop\n")
                process.stdin.flush()
                self.assertEqual(process.wait(timeout=30), 0)
                self.assertTrue(ended(pid), "the server outlived its stop")

    def test_the_server_ends_with_a_harness_killed_outright(self):
        for harness in HARNESSES:
            with self.subTest(harness=harness):
                process, _, pid = self.start(harness)
                process.stdin.write("killed\n")
                process.stdin.flush()
                self.assertEqual(process.wait(timeout=30), -signal.SIGKILL)
                self.assertTrue(wait_for(30, lambda: ended(pid)), "the server outlived its harness")


if __name__ == "__main__":
    unittest.main(verbosity=2)
