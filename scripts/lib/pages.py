"""The page in a real browser, the same few verbs for Chromium (chromedriver) and Firefox
(WebDriver BiDi): open a URL, evaluate JavaScript, press real keys, click, take a picture of an
element, set the viewport, and tell what the browser asked the network for. Each browser sends
whatever it would fetch to a recorder on 127.0.0.1, so nothing leaves the machine."""

import json
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import browser
import firefox
from processes import wait_for

# WebDriver's codes of the keys without a character.
ENTER = "\ue007"
ESCAPE = "\ue00c"
TAB = "\ue004"
CONTROL = "\ue009"
ALT = "\ue00a"
META = "\ue03d"


def evaluation(expression):
    # A promise is awaited, as Firefox's evaluate awaits it.
    return "return Promise.resolve(%s).then(function(value) { return JSON.stringify(value); });" % expression


class ChromiumPage:
    """Headless Chromium; with webgl False, as a browser with WebGL turned off; env adds to the
    browser's environment (FONTCONFIG_FILE, for the fonts it finds)."""
    name = "chromium"

    def __init__(self, webgl=True, size=(1280, 1024), env=None):
        self.recorder = browser.Recorder()
        try:
            extra = ["--proxy-server=http://127.0.0.1:%d" % self.recorder.port, "--proxy-bypass-list=<-loopback>"]
            if not webgl:
                extra.append("--disable-webgl")
            self.browser = browser.Browser(window_size=size, performance_log=True, extra=extra, env=env)
        except BaseException:
            self.recorder.close()
            raise
        self.driver = self.browser.driver
        self.requested = []

    def close(self):
        try:
            self.browser.close()
        finally:
            self.recorder.close()

    def navigate(self, url):
        self.driver.get(url)

    def add_preload_script(self, source):
        """JavaScript that runs in every document before the document's own scripts."""
        self.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def evaluate(self, expression):
        value = self.driver.execute_script(evaluation(expression))
        return None if value is None else json.loads(value)

    def press(self, keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def chord(self, modifier, key):
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def click(self, selector):
        self.driver.find_element(By.CSS_SELECTOR, selector).click()

    def screenshot(self, selector):
        return browser.decode_png(self.driver.find_element(By.CSS_SELECTOR, selector).screenshot_as_png)

    def set_viewport(self, width, height, ratio):
        self.browser.cdp("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})

    def reset_viewport(self):
        self.browser.cdp("Emulation.clearDeviceMetricsOverride", {})

    def requests(self):
        """Every URL a page asked for, as the browser reported them (the log empties as it is read)."""
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                self.requested.append(message["params"]["request"]["url"])
        return list(self.requested)


class FirefoxPage:
    """Firefox ESR on an Xvfb of its own; with webgl False, with WebGL turned off in its prefs."""
    name = "firefox"

    def __init__(self, webgl=True, size=(1280, 1024), env=None):
        if env:
            raise ValueError("the Firefox pages take no environment of their own")
        prefs = None if webgl else {"webgl.disabled": True, "webgl.force-enabled": False}
        self.browser = firefox.Firefox(size=size, prefs=prefs)
        self.recorder = self.browser.recorder
        self.browser.command("session.subscribe", {"events": ["network.beforeRequestSent"]})
        self.navigate("about:blank")
        self.viewport = self.evaluate("[innerWidth, innerHeight]")

    def close(self):
        self.browser.close()

    def navigate(self, url):
        self.browser.navigate(url)

    def add_preload_script(self, source):
        """JavaScript that runs in every document before the document's own scripts."""
        self.browser.command("script.addPreloadScript", {"functionDeclaration": "function() {" + source + "}"})

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def press(self, keys):
        self.browser.press(keys)

    def chord(self, modifier, key):
        self.browser.chord(modifier, key)

    def click(self, selector):
        self.browser.click(selector)

    def screenshot(self, selector):
        return browser.decode_png(self.browser.screenshot(selector))

    def set_viewport(self, width, height, ratio):
        self.browser.command("browsingContext.setViewport", {
            "context": self.browser.context, "viewport": {"width": width, "height": height}, "devicePixelRatio": ratio})

    def reset_viewport(self):
        # (Firefox takes a viewport of null, back to the window's, but does not answer.)
        self.set_viewport(self.viewport[0], self.viewport[1], 1)

    def requests(self):
        """Every URL the page's context asked for, as the browser reported them."""
        return [event["params"]["request"]["url"] for event in self.browser.events
                if event["method"] == "network.beforeRequestSent"]


BROWSERS = {"chromium": ChromiumPage, "firefox": FirefoxPage}


class OpenPages:
    """A module's browsers, one with WebGL and one without, each opened when first asked
    for with the module's preload script, all closed together."""

    def __init__(self, preload):
        self.preload = preload
        self.open = {}

    def page(self, name, webgl):
        """The browser called name (a key of BROWSERS), with WebGL or without it."""
        if webgl not in self.open:
            page = BROWSERS[name](webgl=webgl)
            page.add_preload_script(self.preload)
            self.open[webgl] = page
        return self.open[webgl]

    def close(self):
        for page in self.open.values():
            page.close()
        self.open.clear()


class PageCase(unittest.TestCase):
    """A case on the one-file page: the browser from the module's OpenPages, with WebGL or not as
    the class says, the page opened afresh before each case, and the waits and readings every
    page module uses. The module sets open_pages, browser and page_file before the cases run."""

    webgl = True
    open_pages = None  # an OpenPages
    browser = None  # a key of BROWSERS
    page_file = None  # the page's absolute path

    @classmethod
    def setUpClass(cls):
        cls.page = cls.open_pages.page(cls.browser, cls.webgl)

    def setUp(self):
        self.open()

    def open(self):
        self.page.navigate("file://" + self.page_file)
        self.wait_until("the introduction", lambda: self.js("window.quelvantaIntroductionShown > 0"))

    def js(self, expression):
        return self.page.evaluate(expression)

    def wait_until(self, what, check, seconds=20):
        """check()'s last value, once it is true; fails the case after the seconds."""
        last = [None]

        def attempt():
            last[0] = check()
            return last[0]

        self.assertTrue(wait_for(seconds, attempt), "not within %d s: %s" % (seconds, what))
        return last[0]

    def console(self):
        return self.js("document.getElementById('output').textContent")

    def shown(self, selector):
        return self.js("(function(e) { return !!e && e.getClientRects().length > 0; })(document.querySelector(%s))"
                       % json.dumps(selector))
