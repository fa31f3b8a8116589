"""Helpers of the page tests: a static server on 127.0.0.1, headless Chromium through
chromedriver, screenshots decoded into pixels."""

import functools
import http.server
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import zlib

from selenium import webdriver


class PageServer:
    """Serves a folder on a free port of 127.0.0.1, as any static host would."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def chromium_command(profile):
    command = [shutil.which("chromium") or "/usr/bin/chromium"]
    # The machine has no network and no GPU: nothing reaches out, WebGL runs in software.
    command += ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--enable-unsafe-swiftshader", "--force-device-scale-factor=1", "--window-size=800,900",
                "--user-data-dir=" + profile, "--remote-debugging-address=127.0.0.1",
                "--remote-debugging-port=0"]
    if os.geteuid() == 0:
        # Chromium refuses to start its sandbox as root.
        command.append("--no-sandbox")
    return command + ["about:blank"]


class Browser:
    """One headless Chromium with a fresh profile of its own, driven through chromedriver.

    Both are started here and reached at 127.0.0.1: left to themselves, selenium and
    chromedriver find each other and the browser at "localhost", a name that a minimal
    system (no /etc/hosts) cannot resolve."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="quelvanta-chromium-")
        self.processes = []
        try:
            chromium = self.start(chromium_command(self.profile))
            # Chromium writes the port it chose for its debugging protocol into the profile.
            active = os.path.join(self.profile, "DevToolsActivePort")
            wait_until(lambda: os.path.exists(active) and open(active).readline().strip(), chromium,
                       "Chromium's debugging port")
            browser_port = int(open(active).readline())
            driver_port = free_port()
            chromedriver = self.start([shutil.which("chromedriver") or "/usr/bin/chromedriver",
                                       "--port=%d" % driver_port])
            wait_until(lambda: listening(driver_port), chromedriver, "chromedriver")
            options = webdriver.ChromeOptions()
            options.debugger_address = "127.0.0.1:%d" % browser_port
            self.driver = webdriver.Remote(command_executor="http://127.0.0.1:%d" % driver_port,
                                           options=options)
        except BaseException:
            self.stop()
            raise

    def start(self, command):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.stop()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def wait_until(ready, process, what, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("%s: the process ended with status %d" % (what, process.returncode))
        if ready():
            return
        time.sleep(0.05)
    raise RuntimeError("%s: not ready within %d s" % (what, seconds))


class Image:
    """Pixels as (r, g, b) tuples, row 0 at the top."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def at(self, x, y):
        return self.rows[y][x]

    def crop(self, x0, y0, width, height):
        return Image(width, height, [row[x0:x0 + width] for row in self.rows[y0:y0 + height]])


def decode_png(data):
    """An 8-bit RGB or RGBA PNG, as Chromium's screenshots are."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return Image(width, height, rows)
