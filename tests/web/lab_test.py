"""The page's lab in a real browser, Chromium or Firefox, the built page opened from disk: time
run faster (each speed's steps in every animation frame, the pause, one step, a key while
paused), a measurement that becomes a point of the plot and a row of the table when the noise
changes and when it is noted, the CSV and the picture it exports, the points kept through a
restart; the picture's room on every viewport with the lab open and the page as it was once
it is closed; and the lab with the 2D painter.

    /usr/bin/python3 lab_test.py BROWSER PAGE_FILE [unittest arguments]

One browser runs every case (and one with WebGL turned off for the 2D painter's), each on the
page freshly opened. The page's golden pictures and its console with the lab closed are the
page's own tests' (page_test.py)."""

import base64
import json
import math
import os
import re
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "scripts", "lib"), HERE]
import browser  # noqa: E402
import pages  # noqa: E402
from pages import ENTER, ESCAPE  # noqa: E402

BROWSER = None
PAGE_FILE = None

# Counts the animation frames the page is given, each once its callback has run.
COUNT_FRAMES = """
window.quelvantaAnimationFrames = 0;
var request = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = function(callback) {
  return request(function(time) {
    try {
      callback(time);
    } finally {
      window.quelvantaAnimationFrames++;
    }
  });
};
"""
# Every time the shown steps change, the frames so far and the steps shown. The lab writes its
# figures inside the animation frame's callback, so each record is one frame's.
RECORD_STEPS = """(function() {
  window.shownSteps = [];
  var steps = document.querySelector('output[data-measure="steps"]');
  new MutationObserver(function() {
    window.shownSteps.push([window.quelvantaAnimationFrames, Number(steps.dataset.value)]);
  }).observe(steps, {attributes: true, attributeFilter: ['data-value']});
  return 0;
})()"""
# A followed export link is held: what it would download is kept, and nothing is downloaded.
HOLD_EXPORTS = """(function() {
  window.exported = {};
  document.addEventListener('click', function(event) {
    var link = event.target.closest && event.target.closest('a[data-export]');
    if (!link) return;
    window.exported[link.dataset.export] = {href: link.href, download: link.getAttribute('download')};
    event.preventDefault();
  });
  return 0;
})()"""
# The plot's pixels in the points' colour (#b00020), at its backing store's resolution.
POINT_PIXELS = """(function(canvas) {
  var data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data, n = 0;
  for (var i = 0; i < data.length; i += 4)
    if (Math.abs(data[i] - 176) < 24 && data[i + 1] < 40 && Math.abs(data[i + 2] - 32) < 30) n++;
  return n;
})(document.querySelector('canvas[data-plot="arrhenius"]'))"""
PLAIN_DECIMAL = re.compile(r"^-?[0-9]+(\.[0-9]+)?$")
COLUMNS = ["noise", "depth", "irregularity", "particles", "wells", "steps", "hops", "rate", "rate_error", "theory"]
CSV_HEADER = "noise,depth,irregularity,particles,wells,steps,hops,rate,rate_error,theory"
VIEWPORTS = [(844, 390), (390, 844), (1024, 640), (1024, 768), (1280, 720), (1366, 768), (1920, 1080), (3840, 2160)]
END_MESSAGE = "La simulaci\u00f3n ha terminado. Para empezar otra vez, pulse \u00abEmpezar de nuevo\u00bb."

OPEN_PAGES = pages.OpenPages(COUNT_FRAMES)


def tearDownModule():
    OPEN_PAGES.close()


class LabTestCase(pages.PageCase):
    open_pages = OPEN_PAGES

    def frames(self, count=2):
        """After this many more animation frames."""
        self.js("new Promise(function(done) { var n = %d; (function next() {"
                " if (n-- > 0) requestAnimationFrame(next); else done(0); })(); })" % count)

    def press(self, keys, echo):
        self.page.press(list(keys))
        self.wait_until("the echo %r" % echo, lambda: self.console().endswith(echo))

    def start(self):
        self.page.press(["x", ENTER])
        self.wait_until("the picture", lambda: self.shown("#window"))

    def open_lab(self):
        self.page.click("[data-action=lab]")
        self.wait_until("the lab", lambda: self.shown("#lab"))

    def click(self, selector):
        self.js("document.querySelector(%s).scrollIntoView({block: 'nearest'}), 0" % json.dumps(selector))
        self.page.click(selector)

    def figure(self, name):
        value = self.js("(function(o) { return o.dataset.value === undefined ? null : o.dataset.value; })"
                        "(document.querySelector('output[data-measure=\"%s\"]'))" % name)
        return None if value is None else float(value)

    def figures(self):
        return self.js("Object.fromEntries(Array.from(document.querySelectorAll('output[data-measure]'),"
                       " function(o) { return [o.dataset.measure, o.dataset.value === undefined ? null :"
                       " o.dataset.value]; }))")

    def rows(self):
        """The table's rows, each cell's number as its data-value gives it."""
        return self.js("Array.from(document.querySelectorAll('table[data-table=\"measurements\"] tbody tr'),"
                       " function(row) { return Array.from(row.cells, function(c) { return c.dataset.value; }); })")

    def exported(self, kind):
        self.click("a[data-export='%s']" % kind)
        return self.wait_until("the %s export" % kind, lambda: self.js("window.exported[%s]" % json.dumps(kind)))

    def picture_png(self):
        link = self.exported("png")
        self.assertTrue(link["download"].endswith(".png"), link)
        prefix = "data:image/png;base64,"
        self.assertTrue(link["href"].startswith(prefix), link["href"][:40])
        return browser.decode_png(base64.b64decode(link["href"][len(prefix):]))


def is_blue(p):
    return p[2] > 180 and p[0] < 90 and p[1] < 90


def blue_pixels(image):
    return sum(1 for y in range(0, image.height, 2) for x in range(0, image.width, 2) if is_blue(image.at(x, y)))


class PaceTest(LabTestCase):
    def recorded(self, count):
        self.js("window.shownSteps = [], 0")
        return self.wait_until("%d updates of the steps" % count,
                               lambda: (lambda r: r if len(r) >= count else None)(self.js("window.shownSteps")))

    def test_each_speed_runs_its_steps_every_frame_and_pause_and_step_do_what_they_say(self):
        self.start()
        self.open_lab()
        self.press("VVVVDDDD", "\nAhora el ruido es=1.6\n")
        self.js(RECORD_STEPS)
        for speed in (1, 10, 100):
            with self.subTest(speed=speed):
                self.click("button[data-speed='%d']" % speed)
                self.assertEqual(self.js("document.querySelector('button[data-speed=\"%d\"]')"
                                         ".getAttribute('aria-pressed')" % speed), "true")
                # Between any two updates of the panel, the steps shown grew by the speed for
                # every frame the page was given.
                records = self.recorded(4)
                for (frames0, steps0), (frames1, steps1) in zip(records, records[1:]):
                    self.assertGreater(frames1, frames0)
                    self.assertEqual(steps1 - steps0, speed * (frames1 - frames0), records)
                self.wait_until("the steps per second", lambda: (self.figure("steps-per-second") or 0) >= 5 * speed)

        # Paused: the frames go on, the steps do not.
        self.click("[data-action=pause]")
        self.assertEqual(self.js("document.querySelector('[data-action=pause]').getAttribute('aria-pressed')"), "true")
        # (The panel shows the figures five times a second.)
        self.frames(30)
        steps = self.figure("steps")
        frames = self.js("window.quelvantaAnimationFrames")
        self.frames(20)
        self.assertGreaterEqual(self.js("window.quelvantaAnimationFrames"), frames + 20)
        self.assertEqual(self.figure("steps"), steps)
        self.wait_until("no steps a second", lambda: self.figure("steps-per-second") == 0)
        # One step, and one only, for each press.
        self.assertFalse(self.js("document.querySelector('[data-action=step]').disabled"))
        for n in (1, 2, 3):
            self.click("[data-action=step]")
            self.wait_until("step %d" % n, lambda: self.figure("steps") == steps + n)
        self.frames(20)
        self.assertEqual(self.figure("steps"), steps + 3)

        # A key while paused: its frame is drawn (the picture's ratio follows, 1.6 over 5), the
        # new measurement it starts runs no step.
        self.press("V", "\nAhora la profundidad de los pozos es=5\n")
        self.wait_until("the picture redrawn", lambda: self.js(
            "document.getElementById('picture-text').textContent").endswith("Ruido/barrera=0.3 en verde."))
        self.wait_until("a new measurement", lambda: self.figure("steps") == 0)
        self.frames(20)
        self.assertEqual(self.figure("steps"), 0)

        # Running again, at the speed chosen.
        self.click("[data-action=pause]")
        records = self.recorded(3)
        for (frames0, steps0), (frames1, steps1) in zip(records, records[1:]):
            self.assertEqual(steps1 - steps0, 100 * (frames1 - frames0), records)
        # Closed and opened again: one step a frame, unpaused.
        self.click("[data-action=lab]")
        self.open_lab()
        self.assertEqual(self.js("document.querySelector('button[data-speed=\"1\"]').getAttribute('aria-pressed')"),
                         "true")
        self.js(RECORD_STEPS)
        records = self.recorded(3)
        for (frames0, steps0), (frames1, steps1) in zip(records, records[1:]):
            self.assertEqual(steps1 - steps0, frames1 - frames0, records)


    def test_the_panel_says_when_a_frame_cannot_hold_the_steps(self):
        # 1000 particles at 100 steps a frame: each step counts 499 x 499 pair separations, far
        # more than a frame of a 60 Hz screen holds (and in Chromium the processor is slowed too).
        self.start()
        self.open_lab()
        self.press("N" * 16, "part\u00edculas es=1000\n")
        self.wait_until("the steps per second", lambda: self.figure("steps-per-second") is not None)
        self.assertEqual(self.js("document.getElementById('lab-pace').textContent"), "")
        if BROWSER == "chromium":
            self.page.browser.cdp("Emulation.setCPUThrottlingRate", {"rate": 4})
        try:
            self.click("button[data-speed='100']")
            words = self.wait_until("the words", lambda: self.js("document.getElementById('lab-pace').textContent"))
            self.assertIn("no da para 100 pasos", words)
            reached = int(re.search(r"llega a (\d+) pasos por segundo", words).group(1))
            self.assertLess(reached, 0.9 * 6000)
        finally:
            if BROWSER == "chromium":
                self.page.browser.cdp("Emulation.setCPUThrottlingRate", {"rate": 1})
        # At one step a frame they fit again.
        self.click("button[data-speed='1']")
        self.wait_until("no words", lambda: self.js("document.getElementById('lab-pace').textContent") == "")


class MeasurementTest(LabTestCase):
    def test_a_measurement_becomes_a_point_and_a_row_and_the_exports_hold_them(self):
        self.js(HOLD_EXPORTS)
        self.start()
        self.open_lab()
        self.assertEqual(self.rows(), [])
        # Depth 4, noise 2: V/T 2 on the 4 wells of start.
        self.press("VVVVDDDDD", "\nAhora el ruido es=2\n")
        self.click("button[data-speed='100']")
        self.wait_until("30 hops", lambda: (self.figure("hops") or 0) >= 30)
        figures = self.figures()
        for name in ("hops", "steps", "time", "rate", "rate-error", "theory", "steps-per-second"):
            self.assertIsNotNone(figures[name], name)
            self.assertRegex(figures[name], PLAIN_DECIMAL, name)
        before = self.js(POINT_PIXELS)

        # A change of noise ends the measurement: its point and its row.
        self.press("d", "\nAhora el ruido es=1.6\n")
        rows = self.wait_until("the row", lambda: (lambda r: r if len(r) == 1 else None)(self.rows()))
        row = dict(zip(COLUMNS, (float(v) for v in rows[0])))
        self.assertEqual({k: row[k] for k in ("noise", "depth", "irregularity", "particles", "wells")},
                         {"noise": 2, "depth": 4, "irregularity": 0, "particles": 200, "wells": 4})
        self.assertGreaterEqual(row["hops"], 30)
        self.assertGreater(row["steps"], 0)
        self.assertGreater(row["theory"], 0)
        # The rate's error is a Poisson count's: the rate over the square root of the hops.
        self.assertAlmostEqual(row["rate_error"], row["rate"] / math.sqrt(row["hops"]), delta=1e-12 * row["rate"])
        for value in rows[0]:
            self.assertRegex(value, PLAIN_DECIMAL)
        self.wait_until("the point on the plot", lambda: self.js(POINT_PIXELS) >= before + 30)
        ratio = self.js("devicePixelRatio")
        canvas = self.js("(function(c) { return [c.width, c.height, c.clientWidth, c.clientHeight]; })"
                         "(document.querySelector('canvas[data-plot=\"arrhenius\"]'))")
        self.assertEqual(canvas[:2], [round(canvas[2] * ratio), round(canvas[3] * ratio)])

        # Noted by hand: a second row, the measurement at noise 1.6.
        self.wait_until("something to note", lambda: not self.js("document.querySelector('[data-action=note]').disabled"))
        self.click("[data-action=note]")
        rows = self.wait_until("the second row", lambda: (lambda r: r if len(r) == 2 else None)(self.rows()))
        self.assertEqual(float(rows[1][0]), 1.6)

        # The CSV: the header, then the rows as the table has them.
        link = self.exported("csv")
        self.assertTrue(link["download"].endswith(".csv"), link)
        prefix = "data:text/csv;charset=utf-8,"
        self.assertTrue(link["href"].startswith(prefix), link["href"][:40])
        lines = urllib.parse.unquote(link["href"][len(prefix):]).splitlines()
        self.assertEqual(lines[0], CSV_HEADER)
        self.assertEqual([line.split(",") for line in lines[1:]], rows)

        # The picture: the canvas's pixels, the particles on it, the picture the page shows.
        self.click("[data-action=pause]")
        self.frames(3)
        image = self.picture_png()
        width, height = self.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        self.assertEqual((image.width, image.height), (width, height))
        self.assertGreater(blue_pixels(image), 20)
        shown = self.page.screenshot("#window")
        if (shown.width, shown.height) == (image.width, image.height):
            same = sum(1 for y in range(0, image.height, 3) for x in range(0, image.width, 3)
                       if image.at(x, y) == shown.at(x, y))
            self.assertGreater(same, 0.99 * (image.height // 3 + 1) * (image.width // 3 + 1))

        # The points stay through a restart.
        self.page.press([ESCAPE])
        self.wait_until("the end", lambda: self.js("document.getElementById('end-message').textContent")
                        == END_MESSAGE)
        self.page.click("[data-action=restart]")
        self.wait_until("the line", lambda: self.js("!document.getElementById('line').disabled"))
        self.assertFalse(self.shown("#lab"))
        self.start()
        self.open_lab()
        self.assertEqual(self.rows(), rows)
        self.wait_until("the points on the plot", lambda: self.js(POINT_PIXELS) >= before + 30)


class RoomTest(LabTestCase):
    def geometry(self):
        """Where everything of the stage is, and which panels show."""
        return self.js("""(function() {
              function box(e) { var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }
              return {picture: box(document.getElementById('window')), canvas: document.getElementById('canvas').width,
                      buttons: Array.from(document.querySelectorAll('#stage button'), box),
                      console: !document.getElementById('side').hidden, lab: !document.getElementById('lab').hidden,
                      consoleButton: document.querySelector('[data-action=console]').textContent};
            })()""")

    def controls(self, selector):
        return self.js("""Array.from(document.querySelectorAll(%s), function(b) {
              var r = b.getBoundingClientRect();
              return {name: b.dataset.key || b.dataset.action || b.dataset.speed, left: r.left, top: r.top,
                      right: r.right, bottom: r.bottom, width: r.width, height: r.height,
                      shown: r.width > 0 && getComputedStyle(b).visibility === 'visible'}; })
            .filter(function(b) { return b.shown; })""" % json.dumps(selector))

    def test_the_picture_keeps_its_room_and_closing_the_lab_restores_the_page(self):
        self.start()
        problems = []
        try:
            for width, height in VIEWPORTS:
                self.page.set_viewport(width, height, 1)
                self.wait_until("the viewport", lambda: self.js("[innerWidth, innerHeight]") == [width, height])
                wide = width >= 1280 and width > height
                beside_console = None  # the picture's side with the console shown, the lab closed
                for console_shown in (True, False):
                    where = "%d x %d, console %s" % (width, height, "shown" if console_shown else "folded")
                    if self.shown("#side") != console_shown:
                        self.page.click("[data-action=console]")
                        self.wait_until("the console", lambda: self.shown("#side") == console_shown)
                    self.frames()
                    before = self.geometry()
                    if console_shown:
                        beside_console = before["picture"][2]
                    self.open_lab()
                    self.frames()
                    opened = self.geometry()
                    if opened["console"] != (console_shown and wide):
                        problems.append("%s: the console %s beside the lab" % (
                            where, "shown" if opened["console"] else "not shown"))
                    if wide:
                        least = 0.55 if console_shown else 0.75
                        side = opened["picture"][2]
                        if side < least * min(width, height):
                            problems.append("%s: the picture %d px with the lab, under %.2f of %d" % (
                                where, side, least, min(width, height)))
                    elif width >= 1024 and width > height and opened["picture"][2] < 0.55 * min(width, height):
                        # In the console's place, the picture keeps what it has with the console.
                        problems.append("%s: the picture %d px with the lab in the console's place, under 0.55"
                                        " of %d (%d with the console)" % (where, opened["picture"][2],
                                                                         min(width, height), beside_console))
                    for b in self.controls("#stage button") + self.controls("#lab-bar button"):
                        if not (b["left"] >= 0 and b["top"] >= 0 and b["right"] <= width and b["bottom"] <= height):
                            problems.append("%s: %s outside the viewport" % (where, b["name"]))
                        if b["width"] < 44 or b["height"] < 44:
                            problems.append("%s: %s only %d x %d" % (where, b["name"], b["width"], b["height"]))
                    plot = self.js("(function(c) { return [c.width, c.clientWidth, c.height, c.clientHeight]; })"
                                   "(document.querySelector('canvas[data-plot=\"arrhenius\"]'))")
                    if plot[0] != plot[1] or plot[2] != plot[3] or plot[1] < 150:
                        problems.append("%s: the plot %s" % (where, plot))
                    self.page.click("[data-action=lab]")
                    self.wait_until("the lab closed", lambda: not self.shown("#lab"))
                    self.frames()
                    after = self.geometry()
                    if after != before:
                        problems.append("%s: closing the lab left %s, not %s" % (where, after, before))
            # Where the lab takes the console's place, the console's button brings it back in
            # the lab's.
            self.page.set_viewport(1024, 640, 1)
            self.wait_until("the viewport", lambda: self.js("innerWidth") == 1024)
            if not self.shown("#side"):
                self.page.click("[data-action=console]")
            self.open_lab()
            self.assertFalse(self.shown("#side"))
            self.assertEqual(self.geometry()["consoleButton"], "Mostrar consola")
            self.page.click("[data-action=console]")
            self.wait_until("the console back", lambda: self.shown("#side") and not self.shown("#lab"))
            # At twice the pixels, the plot too.
            self.page.set_viewport(1920, 1080, 2)
            self.wait_until("the viewport", lambda: self.js("[innerWidth, devicePixelRatio]") == [1920, 2])
            self.open_lab()
            self.frames()
            plot = self.js("(function(c) { return [c.width, c.clientWidth, c.height, c.clientHeight]; })"
                           "(document.querySelector('canvas[data-plot=\"arrhenius\"]'))")
            self.assertEqual((plot[0], plot[2]), (2 * plot[1], 2 * plot[3]))
        finally:
            self.page.reset_viewport()
        self.assertEqual(problems, [])


class WithoutWebGLTest(LabTestCase):
    webgl = False

    def test_the_lab_works_with_the_2d_painter(self):
        self.js(HOLD_EXPORTS)
        self.start()
        self.assertEqual(self.js("program._quelvantaPainter()"), 2)
        self.open_lab()
        self.press("VVVVDDDDD", "\nAhora el ruido es=2\n")
        self.click("button[data-speed='100']")
        self.wait_until("10 hops", lambda: (self.figure("hops") or 0) >= 10)
        self.press("d", "\nAhora el ruido es=1.6\n")
        self.wait_until("the row", lambda: len(self.rows()) == 1)
        image = self.picture_png()
        self.assertEqual((image.width, image.height), tuple(self.js(
            "[document.getElementById('canvas').width, document.getElementById('canvas').height]")))
        self.assertGreater(blue_pixels(image), 20)


if __name__ == "__main__":
    BROWSER = sys.argv[1]
    PAGE_FILE = os.path.abspath(sys.argv[2])
    LabTestCase.browser, LabTestCase.page_file = BROWSER, PAGE_FILE
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
