"""The development server of the page (web/serve.py), reached through 127.0.0.1 only: the page
at /, an empty answer for the icon a browser may ask for by habit, nothing else; quiet; with
--lan listening on every interface and saying where.

    /usr/bin/python3 serve_test.py SERVE_PY PAGE_FILE"""

import http.client
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
from processes import end_process  # noqa: E402

SERVE = None
PAGE = None


class ServeTest(unittest.TestCase):
    def serve(self, *options, env=None):
        process = subprocess.Popen([sys.executable, SERVE, PAGE, "0"] + list(options), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, env=env)
        self.addCleanup(lambda: (end_process(process), process.stdout.close(), process.stderr.close()))
        first = process.stdout.readline().strip()
        self.assertRegex(first, r"^http://127\.0\.0\.1:\d+/$")
        return process, int(first.rsplit(":", 1)[1].rstrip("/"))

    def finish(self, process):
        """Ends the server and gives what it wrote after its first line. Read through the
        streams, not communicate(), which reads the pipe beneath them and would miss what the
        first readline() already took into the stream's buffer."""
        end_process(process)
        return process.stdout.read(), process.stderr.read()

    def run_tool(self, package, *argv):
        """What the tool writes on standard output; a missing tool fails the case and names it."""
        if shutil.which(argv[0]) is None:
            self.fail("missing tool: %s (Debian package %s)" % (argv[0], package))
        return subprocess.run(argv, capture_output=True, text=True, check=True).stdout

    def get(self, port, path, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            connection.request(method, path)
            response = connection.getresponse()
            return response.status, response.read(), response.getheader("Content-Type")
        finally:
            connection.close()

    def test_the_page_and_nothing_else(self):
        with open(PAGE, "rb") as f:
            page = f.read()
        process, port = self.serve()
        cases = [("/", 200, page), ("/index.html", 200, page), ("/quelvanta.html?x=1", 200, page),
                 ("/favicon.ico", 204, b""), ("/quelvanta.wasm", 404, b"Not found\n"), ("/../etc/passwd", 404, b"Not found\n")]
        for path, status, body in cases:
            with self.subTest(path=path):
                got_status, got_body, kind = self.get(port, path)
                self.assertEqual((got_status, got_body), (status, body))
                if status == 200:
                    self.assertEqual(kind, "text/html; charset=utf-8")
        self.assertEqual(self.get(port, "/", "HEAD")[:2], (200, b""))
        # Quiet: after the address, nothing on either stream.
        out, err = self.finish(process)
        self.assertEqual((out, err), ("", ""))

    def test_lan_listens_on_every_interface(self):
        process, port = self.serve("--lan")
        self.assertEqual(self.get(port, "/")[0], 200)
        listening = self.run_tool("iproute2", "ss", "-ltnH", "sport = :%d" % port)
        self.assertIn("0.0.0.0:%d" % port, listening)

    def test_lan_says_where(self):
        listed = self.run_tool("iproute2", "ip", "-o", "-4", "addr", "show", "scope", "global").split()
        addresses = [listed[i + 1].split("/")[0] for i, word in enumerate(listed) if word == "inet"]
        if not addresses:
            self.skipTest("this host has no IPv4 address of global scope, so there is no address for --lan to list")
        process, port = self.serve("--lan")
        # The server answers only once it has printed the addresses.
        self.assertEqual(self.get(port, "/")[0], 200)
        out, _ = self.finish(process)
        self.assertEqual(sorted(out.split()), sorted("http://%s:%d/" % (address, port) for address in addresses))

    def test_lan_without_ip_still_serves_and_says_why_no_address(self):
        # A minimal system may lack iproute2: the server must go on, not die after its first line.
        process, port = self.serve("--lan", env={"PATH": "/nonexistent"})
        self.assertEqual(self.get(port, "/")[0], 200)
        out, err = self.finish(process)
        self.assertEqual(out, "")
        self.assertIn("no 'ip' command (package iproute2)", err)
        self.assertIn(":%d/" % port, err)

    def test_a_bad_command_line(self):
        for arguments in ([], [PAGE], [PAGE, "0", "--everywhere"]):
            with self.subTest(arguments=arguments):
                done = subprocess.run([sys.executable, SERVE] + arguments, capture_output=True, text=True)
                self.assertEqual(done.returncode, 2)
                self.assertIn("serve.py PAGE_FILE PORT [--lan]", done.stderr)


if __name__ == "__main__":
    SERVE, PAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
