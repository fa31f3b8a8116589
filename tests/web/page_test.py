"""The one-file page (quelvanta.html) opened from disk in a real browser, Chromium or Firefox:
the introduction and the line, the start, the keys from anywhere on the page with the console
byte for byte the native program's, the buttons, Esc and the restart, the words for a screen
reader, the picture at 300 x 300 and on a projector, and nothing asked of the network.

    /usr/bin/python3 page_test.py BROWSER PAGE_FILE NATIVE_BINARY OUT_DIR [unittest arguments]

BROWSER is chromium or firefox, PAGE_FILE the built page, NATIVE_BINARY the native program whose
console the page must reproduce; a frame that differs from the painter's golden picture is
written into OUT_DIR. One browser runs every case, each on the page freshly opened."""

import json
import os
import re
import sys
import threading
import time
import unittest

# The harness the scripts share (scripts/lib/), and this folder's other test modules.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "scripts", "lib"), HERE]
import browser  # noqa: E402
import native  # noqa: E402
import pages  # noqa: E402
import painter_test  # noqa: E402
from pages import ALT, CONTROL, ENTER, ESCAPE, TAB  # noqa: E402

BROWSER = None
PAGE_FILE = None
NATIVE_BINARY = None
OUT_DIR = None

# The caps at 1000 particles and 1024 wells, each one key past them; negative noise, depth
# and irregularity; keys that do nothing in between.
SCRIPTED_KEYS = (["N"] * 17 + ["x", " ", "1", ENTER, "+", "q", "Z"] + ["M"] * 9 + list("DdddDVvvVRrrnnNmm"))
# One tap on every button, Esc last (its button asks first).
BUTTON_KEYS = list("DdVvRrNnMm") + ["Escape"]
# Particles tapped down to 0 with the button, then the key takes them below; depth and noise
# below 0 with the keys, whose buttons are disabled at 0.
FLOOR_KEYS = list("nnnnn") + list("vd")
# Keys as xdotool names them for the native window.
KEY_NAMES = {ENTER: "Return", ESCAPE: "Escape", " ": "space", "+": "plus"}
# The value beside each pair of buttons.
VALUE_OF_KEY = {"D": "noiseLevel", "d": "noiseLevel", "V": "wellDepth", "v": "wellDepth", "R": "irregularity",
                "r": "irregularity", "N": "particleCount", "n": "particleCount", "M": "wellCount", "m": "wellCount"}
# Counts the WebAssembly instances a document makes, however it makes them.
COUNT_INSTANCES = """
window.quelvantaWasmInstances = 0;
var instantiate = WebAssembly.instantiate;
WebAssembly.instantiate = function() {
  window.quelvantaWasmInstances++;
  return instantiate.apply(this, arguments);
};
var Instance = WebAssembly.Instance;
WebAssembly.Instance = function(module, imports) {
  window.quelvantaWasmInstances++;
  return new Instance(module, imports);
};
WebAssembly.Instance.prototype = Instance.prototype;
// A page opened with ?broken-shaders gets a WebGL whose shaders never compile, and a record
// of what the page writes to the browser's console as errors.
if (location.search === '?broken-shaders') {
  var getShaderParameter = WebGLRenderingContext.prototype.getShaderParameter;
  WebGLRenderingContext.prototype.getShaderParameter = function(shader, name) {
    return name === this.COMPILE_STATUS ? false : getShaderParameter.call(this, shader, name);
  };
  window.quelvantaConsoleErrors = [];
  var error = console.error;
  console.error = function() {
    window.quelvantaConsoleErrors.push(Array.from(arguments).join(' '));
    return error.apply(this, arguments);
  };
}
// With ?no-canvas no canvas gives any context, as in a browser where none works.
if (location.search === '?no-canvas') {
  HTMLCanvasElement.prototype.getContext = function() { return null; };
}
// With ?refuse-fullscreen the browser refuses full screen, as Firefox may.
if (location.search === '?refuse-fullscreen') {
  Element.prototype.requestFullscreen = function() { return Promise.reject(new TypeError('refused')); };
}
"""
ECHO = re.compile(r"\n(Ahora [^\n=]*=)([^\n]*)\n")
END_MESSAGE = "La simulaci\u00f3n ha terminado. Para empezar otra vez, pulse \u00abEmpezar de nuevo\u00bb."
REGIME_WORDS = {"stay": "Las part\u00edculas se quedan en sus pozos.", "hop": "Las part\u00edculas saltan de un pozo a otro."}
# The viewports the page must serve, in CSS pixels: a phone held sideways and upright, a
# 1024 x 768 projector less the browser's bars, laptops, a projector, a 4K screen.
VIEWPORTS = [(844, 390), (390, 844), (1024, 640), (1024, 768), (1280, 720), (1366, 768), (1920, 1080), (3840, 2160)]
INTRODUCTION_END = "Pulse Esc para salir del programa."


def native_console(keys, results, name):
    """The native program's console for the introduction, x and Enter, then the keys and Esc."""
    program = native.NativeProgram(NATIVE_BINARY)
    try:
        assert native.wait_for(30, lambda: program.output().endswith(INTRODUCTION_END.encode())), "no introduction"
        results[name + " introduction"] = program.output()
        program.type_line("x\n")
        program.send_keys([KEY_NAMES.get(k, k) for k in keys])
        assert program.wait_for_exit(60) == 0, "the native program did not end with status 0"
        results[name] = program.output()
    finally:
        program.close()


NATIVE = {}


def native_sessions():
    """Both native sessions, run once side by side for every case that needs them."""
    if not NATIVE:
        threads = [threading.Thread(target=native_console, args=(keys, NATIVE, name))
                   for keys, name in ((SCRIPTED_KEYS + [ESCAPE], "scripted"), (BUTTON_KEYS, "buttons"),
                                      (FLOOR_KEYS + [ESCAPE], "floor"))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert all(name in NATIVE for name in ("scripted", "buttons", "floor")), "a native session failed"
    return NATIVE


# One browser for every case of the module, and one with WebGL turned off for the cases that
# need it, each made when first needed.
OPEN_PAGES = pages.OpenPages(COUNT_INSTANCES)


def tearDownModule():
    OPEN_PAGES.close()


class PageTestCase(pages.PageCase):
    open_pages = OPEN_PAGES

    def wait_for_console(self, text):
        self.wait_until("the console to end with %r" % text, lambda: self.console().endswith(text))
        return self.console()

    def log_entries(self):
        return self.js("Array.from(document.querySelectorAll('#log p'), function(p) { return p.textContent; })")

    def focused(self):
        return self.js("(function(e) { return e.id || e.dataset.key || e.dataset.action || e.tagName; })"
                       "(document.activeElement)")

    def values(self):
        return self.js("Object.fromEntries(Array.from(document.querySelectorAll('output[data-value]'), "
                       "function(o) { return [o.dataset.value, o.textContent]; }))")

    def picture_words(self):
        return self.js("document.getElementById('picture-text').textContent")

    def start(self):
        self.page.press(["x", ENTER])
        self.wait_until("the window", lambda: self.shown("#window"))
        # The first frame has run once the values show.
        self.wait_until("the values", lambda: self.values()["particleCount"] == "200")

    def blur(self):
        self.js("document.activeElement.blur(), document.activeElement.tagName")
        self.assertEqual(self.focused(), "BODY")

    def picture(self):
        return self.page.screenshot("#window")

    def ended(self):
        return self.js("document.getElementById('end-message').textContent") == END_MESSAGE

    def end_by_button(self):
        self.page.click("button[data-key='Escape']")
        self.wait_until("the question", lambda: self.shown_and_visible("[data-action=end-confirm]"))
        self.page.click("[data-action=end-confirm]")
        self.wait_until("the end", self.ended)

    def shown_and_visible(self, selector):
        return self.js("(function(e) { return !!e && e.getClientRects().length > 0 &&"
                       " getComputedStyle(e).visibility === 'visible'; })(document.querySelector(%s))"
                       % json.dumps(selector))

    def controls(self):
        """Every button on the stage that shows: its name, box, whether it is enabled."""
        return self.js("""Array.from(document.querySelectorAll('#stage button'), function(b) {
              var r = b.getBoundingClientRect();
              return {name: b.dataset.key || b.dataset.action, left: r.left, top: r.top, right: r.right,
                      bottom: r.bottom, width: r.width, height: r.height, enabled: !b.disabled,
                      shown: r.width > 0 && getComputedStyle(b).visibility === 'visible'}; })
            .filter(function(b) { return b.shown; })""")

    def set_viewport(self, width, height, ratio=1):
        self.page.set_viewport(width, height, ratio)
        self.wait_until("the viewport %d x %d" % (width, height), lambda: self.js(
            "[innerWidth, innerHeight]") == [width, height])


class LoadTest(PageTestCase):
    def test_introduction_and_the_line_at_load(self):
        self.assertEqual(self.console().encode(), native_sessions()["scripted introduction"])
        self.assertEqual(self.focused(), "line")
        self.assertTrue(self.shown("label[for=line]"))
        self.assertTrue(self.shown("[data-action=start]"))
        self.assertFalse(self.shown("#window"))
        # Focus shows. (Firefox on an X server with no window manager never has the system's
        # focus, so no element matches :focus there.)
        if BROWSER == "chromium":
            self.assertNotEqual(self.js("getComputedStyle(document.getElementById('line')).outlineStyle"), "none")

    def test_a_line_of_blanks_keeps_it_waiting(self):
        # As the native read skips white space: blanks and Enter, however many, start nothing.
        introduction = self.console()
        for typed in ("", "   ", " \t\v\f\r "):
            with self.subTest(typed=repr(typed)):
                self.js("document.getElementById('line').value = %s" % json.dumps(typed))
                self.page.press([ENTER])
                time.sleep(0.3)
                self.assertFalse(self.shown("#window"))
                self.assertEqual(self.focused(), "line")
                self.assertEqual(self.console(), introduction)
        self.start()
        self.assertEqual(self.console(), introduction)

    def test_start_by_typing_or_by_the_button(self):
        ways = [("x and Enter", lambda: self.page.press(["x", ENTER])),
                ("three letters and Enter", lambda: self.page.press(["x", "y", "z", ENTER])),
                ("the start button", lambda: self.page.click("[data-action=start]"))]
        for name, way in ways:
            with self.subTest(name):
                self.open()
                introduction = self.console()
                way()
                self.wait_until("the window", lambda: self.shown("#window"))
                self.wait_until("the values", lambda: self.values()["particleCount"] == "200")
                self.assertFalse(self.shown("#line"))
                self.assertEqual(self.focused(), "canvas")
                self.assertEqual(self.console(), introduction)
                self.assertEqual(self.log_entries(), [])

    def test_a_click_on_the_console_leaves_the_line_its_focus(self):
        self.page.click("#console")
        self.assertEqual(self.focused(), "line")
        self.page.press(["x", ENTER])
        self.wait_until("the window", lambda: self.shown("#window"))


class PainterErrorTest(PageTestCase):
    def test_shader_errors_reach_the_status_line_and_the_console(self):
        self.page.navigate("file://" + PAGE_FILE + "?broken-shaders")
        self.wait_until("the introduction", lambda: self.js("window.quelvantaIntroductionShown > 0"))
        status = self.js("document.getElementById('status').textContent")
        self.assertIn("no compila", status)
        errors = self.js("window.quelvantaConsoleErrors")
        self.assertTrue(any("no compila" in e for e in errors), errors)
        # The simulation itself still runs and echoes.
        self.start()
        self.page.press(["D"])
        self.wait_for_console("\nAhora el ruido es=0.4\n")
        self.assertIn("no compila", self.js("document.getElementById('status').textContent"))


class KeysTest(PageTestCase):
    def test_console_is_the_native_programs_with_nothing_focused(self):
        expected = native_sessions()["scripted"]
        self.start()
        self.blur()
        self.page.press(SCRIPTED_KEYS + [ESCAPE])
        self.wait_until("the end", self.ended)
        got = self.console().encode()
        self.assertIn("es=1000\n".encode(), got)
        self.assertIn("pozos es=1024\n".encode(), got)
        self.assertEqual(got, expected)
        # The screen reader's log: every echo, one entry each, then the end; between them the
        # regime's changes that frames showed (how many depends on the frames).
        echoes = [label + value for label, value in ECHO.findall(expected.decode())]
        self.assertEqual(len(echoes), 43)
        self.assertEqual([e for e in self.log_entries() if e not in REGIME_WORDS.values()], echoes + [END_MESSAGE])

    def test_modified_keys_go_to_the_browser(self):
        self.start()
        self.js("(window.seen = [], window.addEventListener('keydown', function(e) {"
                " seen.push([e.key, e.defaultPrevented]); }), 0)")
        before = self.console()
        for modifier, key in ((CONTROL, "+"), (CONTROL, "0"), (CONTROL, "d"), (ALT, "n")):
            with self.subTest(modifier=modifier.encode("unicode_escape"), key=key):
                self.js("window.seen = []")
                self.page.chord(modifier, key)
                self.wait_until("the key", lambda: [k for k, _ in self.js("window.seen")] != [])
                self.assertIn([key, False], self.js("window.seen"))
        time.sleep(0.2)
        self.assertEqual(self.console(), before)
        # The same key alone is the program's.
        self.js("window.seen = []")
        self.page.press(["n"])
        self.wait_for_console("\nAhora el n\u00famero de part\u00edculas es=150\n")
        self.assertEqual(self.js("window.seen"), [["n", True]])

    def test_keys_keep_their_case_as_typed(self):
        self.start()
        # Caps Lock gives "D" without Shift, and Caps Lock with Shift gives "v": the page goes
        # by the character, not by the Shift state.
        self.js("""[['D', false], ['v', true]].forEach(function(k) {
              document.body.dispatchEvent(new KeyboardEvent('keydown', {key: k[0], shiftKey: k[1], bubbles: true}));
            })""")
        self.assertTrue(self.console().endswith("\nAhora el ruido es=0.4\n\nAhora la profundidad de los pozos es=-1\n"))

    def test_every_button_does_what_its_key_does(self):
        expected = native_sessions()["buttons"]
        introduction = native_sessions()["buttons introduction"].decode()
        echoes = ECHO.findall(expected.decode())
        self.assertEqual(len(echoes), len(BUTTON_KEYS) - 1)
        self.start()
        for key, (label, value) in zip(BUTTON_KEYS, echoes):
            with self.subTest(key=key):
                self.page.click("button[data-key='%s']" % key)
                self.wait_for_console("\n%s%s\n" % (label, value))
                # The value beside its pair is the program's, as echoed.
                self.assertEqual(self.values()[VALUE_OF_KEY[key]], value)
        self.end_by_button()
        self.assertEqual(self.console().encode(), expected)
        self.assertTrue(expected.decode().startswith(introduction))

    def test_buttons_are_for_a_finger_and_every_control_is_reached_with_tab(self):
        self.start()
        buttons = self.controls()
        visible = [b["name"] for b in buttons]
        self.assertEqual(sorted(k for k in visible if len(k) == 1), sorted("DdVvRrNnMm"))
        self.assertIn("Escape", visible)
        self.assertIn("fullscreen", visible)
        self.assertIn("console", visible)
        for b in buttons:
            self.assertGreaterEqual(min(b["width"], b["height"]), 44, b["name"])
        # No noise and no depth at start: their buttons down are disabled, the rest reached.
        self.assertEqual(sorted(b["name"] for b in buttons if not b["enabled"]), ["d", "v"])
        enabled = [b["name"] for b in buttons if b["enabled"]]
        reached = []
        # (Past the controls, Tab also stops at the console's text and the font's licence.)
        for _ in range(len(enabled) + 6):
            self.page.press([TAB])
            reached.append(self.focused())
        self.assertEqual(sorted(set(enabled + ["canvas"]) - set(reached)), [])
        # Tab moved the focus and typed nothing.
        self.assertTrue(self.console().endswith(INTRODUCTION_END))

    def test_the_picture_has_a_name_and_words_that_follow_the_keys(self):
        self.start()
        self.assertEqual(self.js("document.getElementById('canvas').getAttribute('role')"), "img")
        self.assertTrue(self.js("document.getElementById('canvas').getAttribute('aria-label')"))
        self.assertEqual(self.js("document.getElementById('canvas').getAttribute('aria-describedby')"), "picture-text")
        self.assertEqual(self.js("document.getElementById('log').getAttribute('role')"), "log")
        self.assertEqual(self.js("document.getElementById('log').getAttribute('aria-live')"), "polite")
        # The picture's "-nan" in words.
        start = ("200 part\u00edculas, 4 pozos, ruido 0, profundidad 0, irregularidad 0. Ruido/barrera no es un"
                 " n\u00famero (no hay ni ruido ni profundidad), en verde.")
        self.assertEqual(self.picture_words(), start)
        # Noise 2 over depth 4: 0.5, red; then the counts.
        self.page.press(list("VVVVDDDDD") + ["n", "M", "R"])
        words = ("150 part\u00edculas, 8 pozos, ruido 2, profundidad 4, irregularidad 1."
                 " Ruido/barrera=0.5 en rojo.")
        self.wait_until("the words %r" % words, lambda: self.picture_words() == words)
        self.page.press(["v"])
        self.wait_until("2 over 3", lambda: self.picture_words().endswith("profundidad 3, irregularidad 1."
                                                                          " Ruido/barrera=0.7 en rojo."))
        self.page.press(list("dd"))
        self.wait_until("1.2 over 3, green", lambda: self.picture_words().endswith("=0.4 en verde."))


class LayoutTest(PageTestCase):
    def window_size(self):
        return self.js("document.getElementById('window').getBoundingClientRect().width")

    def test_the_console_folds_away_and_the_picture_goes_full_screen(self):
        self.start()
        beside = self.window_size()
        self.page.click("[data-action=console]")
        self.wait_until("the console folded", lambda: not self.shown("#side"))
        self.assertEqual(self.js("document.querySelector('[data-action=console]').getAttribute('aria-expanded')"),
                         "false")
        self.assertGreaterEqual(self.window_size(), beside)
        self.page.click("[data-action=console]")
        self.wait_until("the console back", lambda: self.shown("#side"))
        self.assertEqual(self.window_size(), beside)
        if BROWSER != "chromium":
            self.skipTest("Firefox on an X server with no window manager does not go full screen")
        # Full screen shows the picture and its controls alone, over the whole screen, the
        # picture the largest that leaves room for every control.
        self.page.click("[data-action=fullscreen]")
        self.wait_until("full screen", lambda: self.js("document.fullscreenElement && document.fullscreenElement.id")
                        == "stage")
        self.wait_until("the picture filling the screen", lambda: self.js(
            "(function(s, w) { return s.width === innerWidth && s.height === innerHeight &&"
            " w.width >= 0.75 * Math.min(innerWidth, innerHeight); })("
            "document.getElementById('stage').getBoundingClientRect(),"
            " document.getElementById('window').getBoundingClientRect())"))
        width, height = self.js("[innerWidth, innerHeight]")
        for b in self.controls():
            self.assertTrue(b["left"] >= 0 and b["top"] >= 0 and b["right"] <= width and b["bottom"] <= height, b)
        self.assertEqual(self.js("document.querySelector('[data-action=fullscreen]').textContent"),
                         "Salir de pantalla completa")
        self.page.click("[data-action=fullscreen]")
        self.wait_until("full screen left", lambda: self.js("document.fullscreenElement") is None)
        self.wait_until("the picture as before", lambda: self.window_size() == beside)


class FocusTest(PageTestCase):
    def test_the_focus_ring_shows_for_the_keyboard_not_after_a_tap(self):
        if BROWSER != "chromium":
            self.skipTest("Firefox on an X server with no window manager never has the system's focus")
        self.start()
        ring = ("(function(e) { var s = getComputedStyle(e); return [e.dataset.key || e.id,"
                " e.matches(':focus-visible'), s.outlineStyle !== 'none']; })(document.activeElement)")
        self.page.click("button[data-key='D']")
        self.wait_for_console("\nAhora el ruido es=0.4\n")
        self.assertEqual(self.js(ring), ["D", False, False])
        self.page.press([TAB])
        focused, visible, outlined = self.js(ring)
        self.assertNotEqual(focused, "D")
        self.assertEqual((visible, outlined), (True, True))


class EndTest(PageTestCase):
    def test_escape_keeps_the_last_frame_and_restart_starts_again(self):
        introduction = self.console()
        self.start()
        self.page.press(["D", "D", "V"])
        before = self.wait_for_console("pozos es=1\n")
        self.page.press([ESCAPE])
        self.wait_until("the end", self.ended)
        self.assertEqual(self.log_entries()[-1], END_MESSAGE)
        self.assertEqual(self.focused(), "restart")
        # The last frame stays, whole: the loop has stopped (with noise on a running frame would
        # move the particles), and the canvas keeps its size and its picture.
        first = self.picture()
        self.assertGreater(painter_test_count(first, is_blue), 50)
        self.assertGreater(painter_test_count(first, is_green), 500)
        self.assertGreater(self.js("document.getElementById('canvas').width"), 100)
        time.sleep(0.5)
        self.assertEqual(self.picture().data, first.data)
        # Keys reach nothing any more.
        self.page.press(["D", "N"])
        time.sleep(0.3)
        self.assertEqual(self.console(), before)

        # The restart: the introduction again, the line focused, then the values at load.
        self.page.click("[data-action=restart]")
        self.wait_until("the line", lambda: self.js("!document.getElementById('line').disabled"))
        self.assertEqual(self.console(), introduction)
        self.assertEqual(self.focused(), "line")
        self.assertFalse(self.shown("#window"))
        self.assertEqual(self.log_entries(), [])
        self.start()
        self.assertEqual(self.values(), {"noiseLevel": "0", "wellDepth": "0", "irregularity": "0",
                                         "particleCount": "200", "wellCount": "4"})
        self.page.press(["D"])
        self.assertEqual(self.wait_for_console("\nAhora el ruido es=0.4\n"), introduction + "\nAhora el ruido es=0.4\n")

    def test_a_restart_is_a_fresh_start_in_the_same_instance(self):
        # A restart makes a new simulation in the instance the page made at load: the console
        # and the picture are those of a fresh start, with no second instance.
        self.assertEqual(self.js("window.quelvantaWasmInstances"), 1)
        introduction = self.console()
        self.start()
        first = self.wait_until("the start frame", lambda: (lambda im: im if start_frame_shown_anywhere(im) else None)(
            self.picture()))
        self.page.press(list("DDVVRMn"))
        self.wait_for_console("part\u00edculas es=150\n")
        # Let the noise move the particles, so that a restart which kept them would show.
        time.sleep(0.5)
        self.page.press([ESCAPE])
        self.wait_until("the end", self.ended)
        self.page.click("[data-action=restart]")
        self.wait_until("the line", lambda: self.js("!document.getElementById('line').disabled"))
        self.assertEqual(self.console(), introduction)
        self.start()
        again = self.wait_until("the start frame again", lambda: (
            lambda im: im if start_frame_shown_anywhere(im) else None)(self.picture()))
        self.assertEqual((again.width, again.height), (first.width, first.height))
        self.assertEqual(again.data, first.data)
        self.page.press(["D"])
        self.assertEqual(self.wait_for_console("\nAhora el ruido es=0.4\n"), introduction + "\nAhora el ruido es=0.4\n")
        self.assertEqual(self.js("window.quelvantaWasmInstances"), 1)


class EndQuestionTest(PageTestCase):
    def test_the_end_button_asks_once_then_the_controls_are_disabled_and_restart_works(self):
        introduction = self.console()
        self.start()
        enabled_look = self.js("(function(s) { return [s.color, s.backgroundColor, s.borderStyle]; })"
                               "(getComputedStyle(document.querySelector('button[data-key=D]')))")
        # The question, in the end button's place; no, and nothing has ended.
        self.page.click("button[data-key='Escape']")
        self.wait_until("the question", lambda: self.shown_and_visible("[data-action=end-confirm]"))
        self.assertTrue(self.shown_and_visible("#end-question"))
        self.assertIn("\u00bfTerminar la simulaci\u00f3n?", self.js("document.getElementById('end-question').textContent"))
        self.assertFalse(self.shown_and_visible("button[data-key='Escape']"))
        self.assertEqual(self.focused(), "end-cancel")
        self.page.click("[data-action=end-cancel]")
        self.wait_until("the end button back", lambda: self.shown_and_visible("button[data-key='Escape']"))
        self.assertFalse(self.shown_and_visible("[data-action=end-confirm]"))
        self.assertFalse(self.ended())
        self.page.press(["D"])
        self.wait_for_console("\nAhora el ruido es=0.4\n")
        # Asked again, yes: the end.
        self.end_by_button()
        self.assertEqual(self.focused(), "restart")
        self.assertEqual(self.log_entries()[-1], END_MESSAGE)
        self.assertEqual(self.console(), introduction + "\nAhora el ruido es=0.4\n")
        shown = {b["name"]: b["enabled"] for b in self.controls()}
        self.assertEqual(sorted(name for name, enabled in shown.items() if len(name) == 1 and enabled), [])
        self.assertEqual(len([name for name in shown if len(name) == 1]), 10)
        self.assertTrue(shown["restart"])
        self.assertNotIn("Escape", shown)
        self.assertTrue(self.js("document.querySelector('button[data-key=Escape]').disabled"))
        # They look disabled.
        disabled_look = self.js("(function(s) { return [s.color, s.backgroundColor, s.borderStyle]; })"
                                "(getComputedStyle(document.querySelector('button[data-key=D]')))")
        self.assertTrue(all(a != b for a, b in zip(enabled_look, disabled_look)), (enabled_look, disabled_look))
        # The restart: the introduction again and a fresh start.
        self.page.click("[data-action=restart]")
        self.wait_until("the line", lambda: self.js("!document.getElementById('line').disabled"))
        self.assertEqual(self.console(), introduction)
        self.start()
        self.assertTrue(self.js("!document.querySelector('button[data-key=D]').disabled"))
        self.page.press(["D"])
        self.assertEqual(self.wait_for_console("\nAhora el ruido es=0.4\n"), introduction + "\nAhora el ruido es=0.4\n")

    def test_after_the_end_folding_full_screen_and_a_resize_keep_the_last_frame(self):
        self.start()
        # Noise and wells: a picture of its own, which a redrawn or emptied canvas would lose.
        self.page.press(list("DDDVV"))
        self.wait_for_console("pozos es=2\n")
        time.sleep(0.3)
        self.page.press([ESCAPE])
        self.wait_until("the end", self.ended)
        backing = self.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        last = self.picture()
        self.assertGreater(painter_test_count(last, is_blue), 20)
        self.assertGreater(painter_test_count(last, is_green), 200)

        def same_frame_at_another_size(image):
            # Shown larger or smaller, the same picture: its parts where they were.
            self.assertGreater(painter_test_count(image, is_blue), 5)
            self.assertGreater(painter_test_count(image, is_green), 50)
            self.assertEqual(self.js("[document.getElementById('canvas').width,"
                                     " document.getElementById('canvas').height]"), backing)

        def back_as_it_was(what):
            self.wait_until("the last frame as it was after %s" % what, lambda: self.picture().data == last.data)

        self.page.click("[data-action=console]")
        self.wait_until("the console folded", lambda: not self.shown("#side"))
        same_frame_at_another_size(self.picture())
        self.page.click("[data-action=console]")
        self.wait_until("the console back", lambda: self.shown("#side"))
        back_as_it_was("folding the console")
        width, height = self.js("[innerWidth, innerHeight]")
        self.set_viewport(900, 700)
        same_frame_at_another_size(self.picture())
        self.set_viewport(width, height)
        back_as_it_was("a resize")
        if BROWSER == "chromium":
            self.page.click("[data-action=fullscreen]")
            self.wait_until("full screen", lambda: self.js("!!document.fullscreenElement"))
            same_frame_at_another_size(self.picture())
            self.page.click("[data-action=fullscreen]")
            self.wait_until("full screen left", lambda: self.js("document.fullscreenElement") is None)
            back_as_it_was("full screen")
        self.page.reset_viewport()

    def test_full_screen_refused_says_so(self):
        self.page.navigate("file://" + PAGE_FILE + "?refuse-fullscreen")
        self.wait_until("the introduction", lambda: self.js("window.quelvantaIntroductionShown > 0"))
        self.start()
        self.page.click("[data-action=fullscreen]")
        refused = "El navegador no ha permitido la pantalla completa."
        self.wait_until("the refusal said", lambda: self.js("document.getElementById('status').textContent") == refused)
        self.assertTrue(self.shown_and_visible("#status"))
        self.assertEqual(self.log_entries()[-1], refused)


class FloorTest(PageTestCase):
    def test_buttons_stop_at_zero_and_the_keys_go_on_as_natively(self):
        expected = native_sessions()["floor"]
        self.start()
        # No noise and no depth: their buttons down are disabled, and say why.
        self.assertTrue(self.js("document.querySelector('button[data-key=d]').disabled"))
        self.assertTrue(self.js("document.querySelector('button[data-key=v]').disabled"))
        why = self.js("document.getElementById('why').textContent")
        self.assertIn("El ruido no baja de 0.", why)
        self.assertIn("La profundidad no baja de 0.", why)
        self.assertEqual(self.js("document.querySelector('button[data-key=d]').getAttribute('aria-describedby')"),
                         "why-noiseLevel")
        # Four taps take the particles to 0; then "n menos" is disabled and says why.
        for count in (150, 100, 50, 0):
            self.assertFalse(self.js("document.querySelector('button[data-key=n]').disabled"))
            self.page.click("button[data-key='n']")
            self.wait_for_console("part\u00edculas es=%d\n" % count)
        self.wait_until("n menos disabled", lambda: self.js("document.querySelector('button[data-key=n]').disabled"))
        self.assertIn("No quedan part\u00edculas que quitar.", self.js("document.getElementById('why').textContent"))
        self.assertTrue(self.js("!document.querySelector('button[data-key=N]').disabled"))
        # The keys keep the program's behaviour: below 0, echoed as natively.
        self.page.press(FLOOR_KEYS[4:] + [ESCAPE])
        self.wait_until("the end", self.ended)
        self.assertEqual(self.console().encode(), expected)
        self.assertIn("part\u00edculas es=-50\n".encode(), expected)

    def test_halving_stops_at_one_well(self):
        self.start()
        self.page.click("button[data-key='m']")
        self.wait_for_console("pozos es=2\n")
        self.page.click("button[data-key='m']")
        self.wait_for_console("pozos es=1\n")
        self.wait_until("m disabled", lambda: self.js("document.querySelector('button[data-key=m]').disabled"))
        self.assertIn("Queda 1 pozo", self.js("document.getElementById('why').textContent"))
        self.page.click("button[data-key='M']")
        self.wait_for_console("pozos es=2\n")
        self.wait_until("m enabled", lambda: self.js("!document.querySelector('button[data-key=m]').disabled"))


def luminance(colour):
    def channel(c):
        c = c / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class RegimeTest(PageTestCase):
    def regime(self):
        """The regime line's words, its colour and the colour behind it, as the page paints them."""
        return self.js("""(function(e) {
              function rgb(text) { return text.match(/[\\d.]+/g).slice(0, 3).map(Number); }
              var behind = e;
              while (behind && getComputedStyle(behind).backgroundColor.match(/rgba\\(.*, 0\\)|transparent/))
                behind = behind.parentElement;
              return [e.textContent, rgb(getComputedStyle(e).color),
                      rgb(getComputedStyle(behind || document.body).backgroundColor), e.dataset.regime];
            })(document.getElementById('regime'))""")

    def test_the_regime_in_words_announced_once_at_each_change(self):
        self.start()
        # The page's one live region is the log: the values say nothing of themselves.
        live = self.js("""Array.from(document.querySelectorAll('[aria-live], [role=log], [role=status], [role=alert],'
              + ' output'), function(e) { return [e.id, e.getAttribute('aria-live')]; })
              .filter(function(e) { return e[1] !== 'off'; })""")
        self.assertEqual(live, [["log", "polite"]])
        words, colour, behind, regime = self.regime()
        self.assertEqual((words, regime), (REGIME_WORDS["stay"], "stay"))
        self.assertGreaterEqual(contrast(colour, behind), 4.5, (colour, behind))
        self.assertEqual(self.log_entries(), [])
        # Depth 4, then noise 2: the ratio 0.5 turns red, and the particles hop.
        self.page.press(list("VVVV") + list("DDDDD"))
        self.wait_until("the red regime", lambda: self.regime()[3] == "hop")
        words, colour, behind, _ = self.regime()
        self.assertEqual(words, REGIME_WORDS["hop"])
        self.assertGreaterEqual(contrast(colour, behind), 4.5, (colour, behind))
        time.sleep(0.3)
        self.assertEqual(self.log_entries().count(REGIME_WORDS["hop"]), 1)
        self.assertEqual(self.log_entries()[-1], REGIME_WORDS["hop"])
        # d: 1.6 over 4, green again, said once.
        self.page.press(["d"])
        self.wait_until("the green regime", lambda: self.regime()[3] == "stay")
        time.sleep(0.3)
        entries = self.log_entries()
        self.assertEqual(entries.count(REGIME_WORDS["stay"]), 1)
        self.assertEqual(entries.count(REGIME_WORDS["hop"]), 1)
        self.assertEqual(entries[-2:], ["Ahora el ruido es=1.6", REGIME_WORDS["stay"]])
        self.assertEqual(len(entries), 4 + 5 + 1 + 2)


class ViewportTest(PageTestCase):
    def test_every_viewport_the_picture_first_and_every_control_inside(self):
        self.start()
        problems = []
        try:
            for width, height in VIEWPORTS:
                self.set_viewport(width, height)
                for console_shown in (True, False):
                    if self.shown("#side") != console_shown:
                        self.page.click("[data-action=console]")
                        self.wait_until("the console", lambda: self.shown("#side") == console_shown)
                    self.js("new Promise(function(done) { requestAnimationFrame(function() {"
                            " requestAnimationFrame(done); }); })")
                    side = self.js("document.getElementById('window').getBoundingClientRect().width")
                    least = 0.75 if not console_shown else (0.55 if width >= 1024 and width > height else 0)
                    where = "%d x %d, console %s" % (width, height, "shown" if console_shown else "folded")
                    if side < least * min(width, height):
                        problems.append("%s: the picture %d px, under %.2f of %d" % (where, side, least,
                                                                                     min(width, height)))
                    for b in self.controls():
                        if not (b["left"] >= 0 and b["top"] >= 0 and b["right"] <= width and b["bottom"] <= height):
                            problems.append("%s: %s outside the viewport" % (where, b["name"]))
                        if b["width"] < 44 or b["height"] < 44:
                            problems.append("%s: %s only %d x %d" % (where, b["name"], b["width"], b["height"]))
                    if console_shown and self.js("document.getElementById('console').getBoundingClientRect()"
                                                 ".height") < 60:
                        problems.append("%s: no room to read the console" % where)
        finally:
            self.page.reset_viewport()
        self.assertEqual(problems, [])


class NoCanvasTest(PageTestCase):
    def test_without_any_canvas_the_page_says_so_and_the_keys_work(self):
        self.page.navigate("file://" + PAGE_FILE + "?no-canvas")
        self.wait_until("the introduction", lambda: self.js("window.quelvantaIntroductionShown > 0"))
        introduction = self.console()
        self.start()
        note = self.js("document.getElementById('painter-note').textContent")
        self.assertIn("no puede dibujar la simulaci\u00f3n", note)
        self.assertTrue(self.shown("#painter-note"))
        self.page.press(["D"])
        self.assertEqual(self.wait_for_console("\nAhora el ruido es=0.4\n"), introduction + "\nAhora el ruido es=0.4\n")
        self.wait_until("the value", lambda: self.values()["noiseLevel"] == "0.4")


class WithoutWebGLTest(PageTestCase):
    """The page in a browser with WebGL turned off: the 2D painter, the same console, keys and
    values, and the painter's golden start frame within the 2D painter's tolerance."""
    webgl = False

    def test_introduction_start_and_the_scripted_keys_as_natively(self):
        self.assertEqual(self.console().encode(), native_sessions()["scripted introduction"])
        self.assertEqual(self.js("program._quelvantaPainter()"), 2)
        expected = native_sessions()["scripted"]
        self.start()
        self.assertEqual(self.focused(), "canvas")
        self.assertEqual(self.js("document.getElementById('painter-note').textContent"),
                         "Dibujo sin WebGL, con el lienzo 2D del navegador.")
        self.assertTrue(self.shown("#painter-note"))
        self.blur()
        self.page.press(SCRIPTED_KEYS + [ESCAPE])
        self.wait_until("the end", self.ended)
        self.assertEqual(self.console().encode(), expected)
        # Each value as the last of its echoes.
        last = {}
        for label, value in ECHO.findall(expected.decode()):
            last[label] = value
        self.assertEqual(sorted(self.values().values()), sorted(last.values()))

    def test_start_frame_is_the_golden_one_within_the_tolerance(self):
        self.js("(function() { var s = document.createElement('style');"
                " s.textContent = '#picture-area { max-width: 300px; max-height: 300px; }';"
                " document.head.appendChild(s); })(), 0")
        self.start()
        self.wait_until("300 pixels", lambda: self.js("document.getElementById('canvas').width") == 300)
        image = self.wait_until("the picture", lambda: (lambda im: im if start_frame_shown(im) else None)(
            self.picture()))
        with open(os.path.join(painter_test.GOLDEN_DIR, "Start.json")) as f:
            frame = json.load(f)
        painter_test.OUT_DIR = OUT_DIR
        painter_test.close_to_golden(self, "PageStart2d", "Start", image, frame)

    def test_drawn_at_the_displayed_size_times_the_pixel_ratio(self):
        self.set_viewport(1024, 640, 2)
        try:
            self.open()
            self.start()
            side = self.js("document.getElementById('window').getBoundingClientRect().width")
            self.assertEqual(self.js("[document.getElementById('canvas').width, document.getElementById('text').width]"),
                             [2 * side, 2 * side])
            image = self.wait_until("the start frame", lambda: (
                lambda im: im if start_frame_shown_anywhere(im) else None)(self.picture()))
            self.assertEqual(image.width, 2 * side)
        finally:
            self.page.reset_viewport()


def is_dark(p):
    return max(p) < 90


def is_white(p):
    return min(p) > 235


def is_blue(p):
    return p[2] > 180 and p[0] < 90 and p[1] < 90


def is_green(p):
    return p[1] > 150 and p[0] < 120 and p[2] < 120


def is_red(p):
    return p[0] > 150 and p[1] < 120 and p[2] < 120


def count(image, test, x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(image.at(x, y)))


def painter_test_count(image, test):
    return count(image, test, 0, 0, image.width, image.height)


def curve_row(image, column):
    """The lowest dark pixel of a column in the band of the curve, -1 if none."""
    for y in range(200, 99, -1):
        if is_dark(image.at(column, y)):
            return y
    return -1


# Screen columns of the abscissas -10, 0 and 10 (well centres; the particles start at +-10),
# rows of the heights 0.14 (potential 0) and 0.4 (the base line).
PARTICLE_COLUMNS = (45, 195)
WELL_COLUMN = 120
FLAT_ROW = 129
BASE_ROW = 90


def start_frame_shown(image):
    return all(is_blue(image.at(c, FLAT_ROW)) for c in PARTICLE_COLUMNS)


def start_frame_shown_anywhere(image):
    """The start frame at any size: the discs at -10 and 10 on the flat curve."""
    row = int(FLAT_ROW * image.height / 300)
    return all(is_blue(image.at(int(c * image.width / 300), row)) for c in PARTICLE_COLUMNS)


class FrameTest(PageTestCase):
    """The picture at 300 x 300 CSS pixels and a pixel ratio of 1: the page's area for it held
    to that size."""

    def start(self):
        self.js("(function() { var s = document.createElement('style');"
                " s.textContent = '#picture-area { max-width: 300px; max-height: 300px; }';"
                " document.head.appendChild(s); })(), 0")
        super().start()
        self.wait_until("300 pixels", lambda: self.js("document.getElementById('canvas').width") == 300)

    def wait_for_picture(self, condition, seconds=20):
        return self.wait_until("the picture", lambda: (lambda image: image if condition(image) else None)(
            self.picture()), seconds)

    def test_start_frame(self):
        self.start()
        image = self.wait_for_picture(start_frame_shown)
        self.assertEqual((image.width, image.height), (300, 300))
        self.assertGreater(count(image, is_white, 0, 0, 300, 300), 0.9 * 300 * 300)
        # The flat curve across the whole window, the blue discs on it at -10 and 10.
        for column in (2, 80, WELL_COLUMN, 160, 240, 297):
            self.assertTrue(is_dark(image.at(column, FLAT_ROW)), column)
            self.assertTrue(is_white(image.at(column, FLAT_ROW - 3)), column)
        for column in PARTICLE_COLUMNS:
            self.assertTrue(all(is_blue(image.at(x, FLAT_ROW)) for x in (column - 1, column, column + 1)))
            self.assertFalse(is_blue(image.at(column, FLAT_ROW - 5)))
        # The black base line from -0.8 to 0.8, the green bars of bins 0 and 20 (separations
        # 0 and 20) above it up to the top, and none elsewhere.
        self.assertTrue(all(is_dark(image.at(x, BASE_ROW)) for x in range(32, 268, 5)))
        self.assertTrue(is_white(image.at(275, BASE_ROW)))
        for bar_column in (27, 147):
            self.assertTrue(all(is_green(image.at(bar_column, y)) for y in range(2, BASE_ROW - 1, 4)), bar_column)
        self.assertEqual(count(image, is_green, 35, 20, 140, BASE_ROW - 1), 0)
        self.assertEqual(count(image, is_green, 155, 20, 300, BASE_ROW - 1), 0)
        # The heading in black top right, the ratio label and value in green bottom left.
        self.assertGreater(count(image, is_dark, 225, 4, 290, 17), 20)
        self.assertGreater(count(image, is_green, 15, 244, 95, 258), 20)
        self.assertGreater(count(image, is_green, 105, 244, 140, 258), 5)
        self.assertEqual(count(image, is_red, 0, 200, 300, 300), 0)

    def test_start_frame_is_the_painters_golden_picture(self):
        if BROWSER != "chromium":
            self.skipTest("the golden pictures are Chromium's rasterisation and fonts")
        # Every frame at the start is one step's counts over the particles at rest, so the page
        # shows exactly the painter's start picture.
        self.start()
        image = self.wait_for_picture(start_frame_shown)
        painter_test.OUT_DIR = OUT_DIR
        painter_test.compare_with_golden(self, "PageStart", "Start", image)

    def test_depth_dips_the_curve_and_a_ratio_of_one_half_is_red(self):
        self.start()
        self.wait_for_picture(start_frame_shown)
        self.page.press(["V"] * 4)
        # Depth 4: the well bottoms sink by 0.035 * 4, 21 rows below the flat curve.
        image = self.wait_for_picture(lambda im: abs(curve_row(im, WELL_COLUMN) - (FLAT_ROW + 21)) <= 2)
        self.assertGreater(count(image, is_green, 15, 244, 95, 258), 20)
        self.assertEqual(count(image, is_red, 0, 200, 300, 300), 0)
        # Noise 2 over depth 4 is exactly 0.5: both ratio texts red.
        self.page.press(["D"] * 5)
        image = self.wait_for_picture(lambda im: count(im, is_red, 15, 244, 95, 258) > 20)
        self.assertGreater(count(image, is_red, 105, 244, 140, 258), 5)
        self.assertEqual(count(image, is_green, 0, 200, 300, 300), 0)


class ProjectorTest(PageTestCase, painter_test.EnlargedChecks):
    def test_a_projector_at_twice_the_pixels(self):
        self.page.set_viewport(1920, 1080, 2)
        try:
            self.open()
            self.assertEqual(self.js("[innerWidth, innerHeight, devicePixelRatio]"), [1920, 1080, 2])
            self.start()
            canvas = self.js("(function(c, t) { return [c.width, c.height, t.width, t.height]; })"
                             "(document.getElementById('canvas'), document.getElementById('text'))")
            width, height = self.js("(function(b) { return [b.width, b.height]; })"
                                    "(document.getElementById('window').getBoundingClientRect())")
            # A square, and with the console beside it most of the height.
            self.assertEqual(width, height)
            self.assertGreaterEqual(height, 0.55 * 1080)
            # Sharp: the painter draws every device pixel, on both layers.
            self.assertEqual(canvas, [2 * width] * 4)
            image = self.wait_until("the start frame at twice the pixels", lambda: (
                lambda im: im if im.at(int(0.15 * im.width), int(0.43 * im.height)) == (0, 0, 255) else None)(
                self.picture()))
            self.assertEqual((image.width, image.height), (2 * width, 2 * height))
            small = browser.read_png(os.path.join(painter_test.GOLDEN_DIR, "Start.png"))
            with open(os.path.join(painter_test.GOLDEN_DIR, "Start.json")) as f:
                frame = json.load(f)
            self.check_enlarged(small, image, frame)
        finally:
            self.page.reset_viewport()


class NetworkTest(PageTestCase):
    def test_nothing_but_the_file_is_asked_for(self):
        # After whatever the cases before did in this browser, a whole session more.
        self.page.click("[data-action=start]")
        self.wait_until("the values", lambda: self.values()["particleCount"] == "200")
        self.page.press(list("DVNM"))
        self.end_by_button()
        self.page.click("[data-action=restart]")
        self.wait_until("the line", lambda: self.js("!document.getElementById('line').disabled"))
        self.page.press(["x", ENTER])
        self.wait_until("the values", lambda: self.values()["particleCount"] == "200")
        # What the page asked for, as the browser reports each of its requests: the file itself
        # and data: URLs inside it (the WebAssembly, the empty icon).
        asked = set(url[:60] for url in self.page.requests())
        self.assertIn("data:application/octet-stream;base64,AGFzbQ", [url[:43] for url in asked])
        self.assertEqual(sorted(url for url in asked if not url.startswith(("data:", "file://" + PAGE_FILE))), [])
        # Firefox's own background connections are off in its profile: nothing at all reached
        # the recorder it sends everything else to. (Chromium's services still try a few
        # hosts of their own whatever its switches say; its recorder refuses them.)
        if BROWSER == "firefox":
            self.assertEqual(self.page.recorder.seen(), [])


if __name__ == "__main__":
    BROWSER = sys.argv[1]
    PAGE_FILE = os.path.abspath(sys.argv[2])
    NATIVE_BINARY = sys.argv[3]
    OUT_DIR = sys.argv[4]
    PageTestCase.browser, PageTestCase.page_file = BROWSER, PAGE_FILE
    # Without it every console case fails deep in a thread; say once what is missing.
    if not os.access(NATIVE_BINARY, os.X_OK):
        sys.exit("no native program at '%s': build it first (cmake --preset release && "
                 "cmake --build --preset release), as the test command does before the page" % NATIVE_BINARY)
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
