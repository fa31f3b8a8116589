"""Helpers of the page tests: a static server on 127.0.0.1, a recorder of what a browser would
fetch, headless Chromium through chromedriver, screenshots decoded into pixels."""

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

from selenium import webdriver
from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection

import native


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


class Recorder:
    """A proxy on 127.0.0.1 that forwards nothing: it records the first line of every request
    made to it and refuses it."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(16)
        self.port = self.server.getsockname()[1]
        self.requests = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(2)
                try:
                    first = connection.recv(4096).split(b"\r\n", 1)[0].decode("latin-1")
                    connection.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                except OSError:
                    first = "(no request line)"
                with self.lock:
                    self.requests.append(first)

    def seen(self):
        with self.lock:
            return list(self.requests)

    def close(self):
        self.server.close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def chromium_command(profile, window_size, extra=()):
    command = [shutil.which("chromium") or "/usr/bin/chromium"]
    # The machine has no network and no GPU: nothing reaches out, WebGL runs in software.
    command += ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--enable-unsafe-swiftshader", "--force-device-scale-factor=1", "--window-size=%d,%d" % window_size,
                "--user-data-dir=" + profile, "--remote-debugging-address=127.0.0.1",
                "--remote-debugging-port=0"]
    if os.geteuid() == 0:
        # Chromium refuses to start its sandbox as root.
        command.append("--no-sandbox")
    return command + list(extra) + ["about:blank"]


class Browser:
    """One headless Chromium with a fresh profile of its own, driven through chromedriver.

    Both are started here and reached at 127.0.0.1: left to themselves, selenium and
    chromedriver find each other and the browser at "localhost", a name that a minimal
    system (no /etc/hosts) cannot resolve."""

    def __init__(self, window_size=(800, 900), extra=(), performance_log=False, env=None):
        self.profile = tempfile.mkdtemp(prefix="quelvanta-chromium-")
        self.processes = []
        try:
            chromium = self.start(chromium_command(self.profile, window_size, extra),
                                  None if env is None else dict(os.environ, **env))
            # Chromium writes the port it chose for its debugging protocol into the profile.
            active = os.path.join(self.profile, "DevToolsActivePort")
            wait_until(lambda: first_line(active), chromium, "Chromium's debugging port")
            browser_port = int(first_line(active))
            driver_port = free_port()
            chromedriver = self.start([shutil.which("chromedriver") or "/usr/bin/chromedriver",
                                       "--port=%d" % driver_port])
            wait_until(lambda: listening(driver_port), chromedriver, "chromedriver")
            options = webdriver.ChromeOptions()
            options.debugger_address = "127.0.0.1:%d" % browser_port
            if performance_log:
                # The debugging protocol's events (Network.requestWillBeSent among them).
                options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
            # Chromium's connection knows chromedriver's command for the debugging protocol.
            connection = ChromiumRemoteConnection("http://127.0.0.1:%d" % driver_port, vendor_prefix="goog",
                                                  browser_name="chrome")
            self.driver = webdriver.Remote(command_executor=connection, options=options)
        except BaseException:
            self.stop()
            raise

    def cdp(self, command, parameters):
        """A command of Chromium's debugging protocol, with its result."""
        return self.driver.execute("executeCdpCommand", {"cmd": command, "params": parameters})["value"]

    def start(self, command, env=None):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            native.end_process(process)
        shutil.rmtree(self.profile, ignore_errors=True)

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.stop()


def first_line(path):
    """The file's first line without its end, "" while the file does not exist."""
    try:
        with open(path) as f:
            return f.readline().strip()
    except FileNotFoundError:
        return ""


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
    """Pixels as 8-bit RGB, row 0 at the top."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = bytes(data)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def crop(self, x0, y0, width, height):
        rows = (self.data[3 * (y * self.width + x0):3 * (y * self.width + x0 + width)] for y in range(y0, y0 + height))
        return Image(width, height, b"".join(rows))


# ImageMagick's convert decodes and encodes the pictures: a decoder in Python takes seconds for
# one enlarged picture.
def decode_png(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", "not a PNG"
    width, height = struct.unpack(">II", data[16:24])
    rgb = subprocess.run(["convert", "png:-", "-alpha", "off", "-depth", "8", "rgb:-"], input=data,
                         stdout=subprocess.PIPE, check=True).stdout
    assert len(rgb) == 3 * width * height, "convert gave %d bytes for %d x %d" % (len(rgb), width, height)
    return Image(width, height, rgb)


def read_png(path):
    with open(path, "rb") as f:
        return decode_png(f.read())


def write_png(image, path):
    header = b"P6\n%d %d\n255\n" % (image.width, image.height)
    subprocess.run(["convert", "ppm:-", "-define", "png:exclude-chunks=date,time", "png:" + path],
                   input=header + image.data, check=True)
