"""Firefox ESR for the page tests: on an Xvfb server of its own (headless Firefox has no WebGL
without a GPU; under Xvfb Mesa gives it one), with a fresh profile whose prefs turn off its
background connections and send anything it would still fetch to a recorder on 127.0.0.1,
driven through WebDriver BiDi on its remote debugging port."""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import websocket

import browser
import native
from xvfb import Xvfb

# No update, telemetry, safe browsing, remote settings, captive portal or connectivity checks,
# no prefetching or speculative connections, no first-run pages; WebGL on Mesa's software
# driver, which Firefox would otherwise refuse as a software renderer.
QUIET_PREFS = {
    "app.update.auto": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.newtabpage.activity-stream.feeds.telemetry": False,
    "browser.newtabpage.activity-stream.telemetry": False,
    "browser.ping-centre.telemetry": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "browser.search.update": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage": "about:blank",
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.tabs.warnOnClose": False,
    "browser.topsites.contile.enabled": False,
    "browser.urlbar.suggest.quicksuggest.sponsored": False,
    "captivedetect.canonicalURL": "",
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.policy.firstRunURL": "",
    "extensions.blocklist.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.update.enabled": False,
    "extensions.systemAddon.update.enabled": False,
    "focusmanager.testmode": True,
    "geo.provider.network.url": "",
    "media.gmp-manager.updateEnabled": False,
    "media.gmp-gmpopenh264.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.http.speculative-parallel-limit": 0,
    "network.predictor.enabled": False,
    "network.prefetch-next": False,
    "services.settings.server": "data:,#remote-settings-dummy/v1",
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "",
    "toolkit.telemetry.unified": False,
    "webgl.force-enabled": True,
}


def user_js(prefs):
    return "".join("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)) for name, value in prefs.items())


class BiDiError(RuntimeError):
    pass


class Firefox:
    """One Firefox ESR with a fresh profile on an Xvfb of its own, and a WebDriver BiDi session
    on it, with the top-level browsing context at hand."""

    def __init__(self, size=(1280, 1024), prefs=None):
        """prefs: more prefs for the profile, over the quiet ones (webgl.disabled, say)."""
        self.recorder = browser.Recorder()
        self.profile = tempfile.mkdtemp(prefix="quelvanta-firefox-")
        self.xvfb = None
        self.process = None
        self.socket = None
        self.events = []
        self.next_id = 0
        prefs_given = prefs
        try:
            prefs = dict(QUIET_PREFS)
            # Whatever would still go out goes to the recorder, loopback included.
            prefs.update({"network.proxy.type": 1, "network.proxy.http": "127.0.0.1",
                          "network.proxy.http_port": self.recorder.port, "network.proxy.ssl": "127.0.0.1",
                          "network.proxy.ssl_port": self.recorder.port, "network.proxy.no_proxies_on": "",
                          "network.proxy.allow_hijacking_localhost": True, "network.proxy.share_proxy_settings": True,
                          "network.trr.mode": 5})
            prefs.update(prefs_given or {})
            with open(os.path.join(self.profile, "user.js"), "w") as f:
                f.write(user_js(prefs))
            self.xvfb = Xvfb("%dx%dx24" % (size[0] + 200, size[1] + 200))
            # MOZ_REMOTE_SETTINGS_DEVTOOLS lets the profile name the remote settings server, which a
            # release build otherwise keeps to its own.
            env = dict(os.environ, DISPLAY=self.xvfb.display, MOZ_CRASHREPORTER_DISABLE="1",
                       MOZ_REMOTE_SETTINGS_DEVTOOLS="1")
            env.pop("MOZ_HEADLESS", None)
            self.log = open(os.path.join(self.profile, "firefox.log"), "w+")
            self.process = subprocess.Popen(
                [shutil.which("firefox-esr") or "/usr/bin/firefox-esr", "--no-remote", "--profile", self.profile,
                 "--remote-debugging-port", "0", "--width", str(size[0]), "--height", str(size[1]), "about:blank"],
                env=env, stdout=self.log, stderr=subprocess.STDOUT)
            port = self._port()
            # Firefox's Remote Agent refuses a connection that names an Origin.
            self.socket = websocket.create_connection("ws://127.0.0.1:%d/session" % port, suppress_origin=True,
                                                      timeout=60)
            self.command("session.new", {"capabilities": {}})
            contexts = self.command("browsingContext.getTree", {})["contexts"]
            self.context = contexts[0]["context"]
        except BaseException:
            self.close()
            raise

    def _port(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("Firefox ended with status %d" % self.process.returncode)
            self.log.seek(0)
            found = re.search(r"WebDriver BiDi listening on ws://127\.0\.0\.1:(\d+)", self.log.read())
            if found:
                return int(found.group(1))
            time.sleep(0.1)
        raise RuntimeError("Firefox's remote agent did not start within 60 s")

    def command(self, method, params):
        self.next_id += 1
        sent = self.next_id
        self.socket.send(json.dumps({"id": sent, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("type") == "event":
                self.events.append(message)
                continue
            if message.get("id") != sent:
                continue
            if message.get("type") == "error":
                raise BiDiError("%s: %s: %s" % (method, message.get("error"), message.get("message")))
            return message["result"]

    def close(self):
        if self.socket is not None:
            try:
                self.command("session.end", {})
            except Exception:
                pass
            self.socket.close()
            self.socket = None
        if self.process is not None:
            native.end_process(self.process, 15)
            self.process = None
            self.log.close()
        if self.xvfb is not None:
            self.xvfb.stop()
            self.xvfb = None
        self.recorder.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    # What the page tests need of a browser.

    def navigate(self, url):
        self.command("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (promises awaited), as JSON gives it."""
        result = self.command("script.callFunction", {
            "functionDeclaration": "async function() { return JSON.stringify(await (%s)); }" % expression,
            "target": {"context": self.context}, "awaitPromise": True, "resultOwnership": "none"})
        if result["type"] == "exception":
            raise BiDiError("%s: %s" % (expression, result["exceptionDetails"]["text"]))
        value = result["result"]
        return json.loads(value["value"]) if value["type"] == "string" else None

    def press(self, keys):
        """Real key presses, to whatever has the focus."""
        actions = []
        for key in keys:
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self.command("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": actions}]})

    def chord(self, modifier, key):
        self.command("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": modifier}, {"type": "keyDown", "value": key},
                {"type": "keyUp", "value": key}, {"type": "keyUp", "value": modifier}]}]})

    def click(self, selector):
        """A real click (pointer down and up) in the middle of the element."""
        node = self.command("browsingContext.locateNodes", {
            "context": self.context, "locator": {"type": "css", "value": selector}})["nodes"]
        if not node:
            raise BiDiError("no element %s" % selector)
        self.command("input.performActions", {"context": self.context, "actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
                {"type": "pointerMove", "x": 0, "y": 0, "origin": {"type": "element", "element": {
                    "sharedId": node[0]["sharedId"]}}},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})

    def screenshot(self, selector):
        """The element's picture as PNG bytes, in device pixels."""
        node = self.command("browsingContext.locateNodes", {
            "context": self.context, "locator": {"type": "css", "value": selector}})["nodes"][0]
        data = self.command("browsingContext.captureScreenshot", {
            "context": self.context, "clip": {"type": "element", "element": {"sharedId": node["sharedId"]}}})["data"]
        return base64.b64decode(data)
