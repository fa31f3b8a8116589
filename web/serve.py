"""Serves the one-file page for development and for a room: GET / is the page, and nothing else
is there (an icon asked for by habit gets an empty answer, not a 404). Quiet: it prints the
addresses to open and then only errors.

    /usr/bin/python3 web/serve.py PAGE_FILE PORT [--lan]

PORT 0 picks a free one. Without --lan it listens on 127.0.0.1 only; with --lan on every
interface, and prints the address of each of the machine's own interfaces, which the other
devices on the network can open."""

import http.server
import subprocess
import sys


def addresses():
    """The machine's IPv4 addresses of global scope, as `ip` lists them; None without `ip`."""
    try:
        listed = subprocess.run(["ip", "-o", "-4", "addr", "show", "scope", "global"], capture_output=True,
                                text=True)
    except OSError:
        return None
    found = []
    for line in listed.stdout.splitlines():
        words = line.split()
        if "inet" in words:
            found.append(words[words.index("inet") + 1].split("/")[0])
    return found


def handler_for(page):
    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path in ("/", "/index.html", "/quelvanta.html"):
                self.answer(200, page, "text/html; charset=utf-8")
            elif path == "/favicon.ico":
                self.answer(204, b"", None)
            else:
                self.answer(404, b"Not found\n", "text/plain; charset=utf-8")

        def do_HEAD(self):
            self.do_GET()

        def answer(self, status, body, kind):
            self.send_response(status)
            if kind:
                self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Page


def main():
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] != "--lan"):
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        page = f.read()
    lan = len(sys.argv) == 4
    server = http.server.ThreadingHTTPServer(("0.0.0.0" if lan else "127.0.0.1", int(sys.argv[2])),
                                             handler_for(page))
    port = server.server_address[1]
    print("http://127.0.0.1:%d/" % port, flush=True)
    if lan:
        found = addresses()
        if found is None:
            # Still serving on every interface: only the list of this machine's addresses is missing.
            print("no 'ip' command (package iproute2) to list this machine's addresses: the other devices "
                  "open http://ADDRESS:%d/ with this machine's address on the network" % port, file=sys.stderr,
                  flush=True)
        for address in found or []:
            print("http://%s:%d/" % (address, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
