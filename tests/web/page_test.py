"""The page in a real headless Chromium: the console, the keys, Esc and the frame.

    /usr/bin/python3 page_test.py PAGE_DIR NATIVE_BINARY OUT_DIR [unittest arguments]

PAGE_DIR is the built page (build/.../page), NATIVE_BINARY the native program whose console
the page must reproduce byte for byte; a frame that differs from the painter's golden picture
is written into OUT_DIR."""

import os
import sys
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import native  # noqa: E402
import painter_test  # noqa: E402

PAGE_DIR = None
NATIVE_BINARY = None
OUT_DIR = None

# Keys as the page gets them from the keyboard and as xdotool names them for the native window.
KEY_NAMES = {Keys.ENTER: "Return", Keys.ESCAPE: "Escape", " ": "space", "+": "plus", "1": "1"}

# The caps at 1000 particles and 1024 wells, each one key past them; negative noise, depth
# and irregularity; keys that do nothing in between.
SCRIPTED_KEYS = (["N"] * 17 + ["x", " ", "1", Keys.ENTER, "+", "q", "Z"] + ["M"] * 9 +
                 list("DdddDVvvVRrrnnNmm"))


class PageTestCase(unittest.TestCase):
    def setUp(self):
        self.server = browser.PageServer(PAGE_DIR)
        self.browser = browser.Browser()
        self.driver = self.browser.driver
        self.driver.get(self.server.url)
        self.assertTrue(native.wait_for(30, lambda: self.element("line").is_enabled()), "the console never took input")

    def tearDown(self):
        self.browser.close()
        self.server.close()

    def element(self, name):
        return self.driver.find_element(By.ID, name)

    def console_text(self):
        return self.element("output").get_attribute("textContent")

    def window_shown(self):
        return self.element("window").is_displayed()

    def start(self):
        self.element("line").send_keys("x" + Keys.ENTER)
        self.assertTrue(native.wait_for(10, self.window_shown), "the window never showed")

    def type_into_canvas(self, keys):
        self.element("canvas").send_keys(*keys)

    def picture(self):
        return browser.decode_png(self.element("window").screenshot_as_png)

    def wait_for_picture(self, condition, seconds=20):
        last = [None]

        def check():
            last[0] = self.picture()
            return condition(last[0])

        native.wait_for(seconds, check)
        return last[0]

    def wait_for_console(self, text, seconds=20):
        native.wait_for(seconds, lambda: self.console_text().endswith(text))
        return self.console_text()


class ConsoleTest(PageTestCase):
    def test_console_is_the_native_programs_byte_for_byte(self):
        program = native.NativeProgram(NATIVE_BINARY)
        try:
            introduction_end = "Pulse Esc para salir del programa.".encode()
            self.assertTrue(native.wait_for(30, lambda: program.output().endswith(introduction_end)))
            introduction = program.output()
            # The introduction at once, the last line without its line end.
            self.assertEqual(self.console_text().encode(), introduction)

            # A bare Enter keeps both waiting; a character and Enter starts both.
            program.type_line("\n")
            self.element("line").send_keys(Keys.ENTER)
            time.sleep(1)
            self.assertFalse(self.window_shown())
            self.assertIsNone(program.window())
            self.assertEqual(self.console_text().encode(), introduction)
            program.type_line("x\n")
            self.start()

            program.send_keys([KEY_NAMES.get(k, k) for k in SCRIPTED_KEYS + [Keys.ESCAPE]])
            self.assertEqual(program.wait_for_exit(60), 0)
            expected = program.output()
        finally:
            program.close()

        self.type_into_canvas(SCRIPTED_KEYS + [Keys.ESCAPE])
        self.assertTrue(native.wait_for(20, lambda: "terminado" in self.element("status").text))
        got = self.console_text().encode()
        self.assertIn("es=1000\n".encode(), got)
        self.assertIn("pozos es=1024\n".encode(), got)
        self.assertEqual(got, expected)

    def test_a_line_of_blanks_keeps_it_waiting(self):
        # As the native read skips white space: blanks and Enter, however many, start nothing.
        introduction = self.console_text()
        for typed in ("", "   ", " \t\v\f\r "):
            with self.subTest(typed=repr(typed)):
                self.driver.execute_script("arguments[0].value = arguments[1];", self.element("line"), typed)
                self.element("line").send_keys(Keys.ENTER)
                time.sleep(0.3)
                self.assertFalse(self.window_shown())
                self.assertTrue(self.element("line").is_enabled())
                self.assertEqual(self.console_text(), introduction)
        self.start()
        self.assertEqual(self.console_text(), introduction)

    def test_keys_keep_their_case_as_typed(self):
        self.start()
        # Caps Lock gives "D" without Shift, and Caps Lock with Shift gives "v": the page goes
        # by the character, not by the Shift state.
        self.driver.execute_script("""
            var canvas = document.getElementById('canvas');
            [['D', false], ['v', true]].forEach(function(k) {
              canvas.dispatchEvent(new KeyboardEvent('keydown', {key: k[0], shiftKey: k[1], bubbles: true}));
            });""")
        self.assertTrue(self.console_text().endswith(
            "\nAhora el ruido es=0.4\n\nAhora la profundidad de los pozos es=-1\n"))

    def test_escape_ends_the_program_and_the_page_says_so(self):
        self.start()
        self.type_into_canvas(["D", "D", "V"])
        before = self.wait_for_console("pozos es=1\n")
        self.type_into_canvas([Keys.ESCAPE])
        self.assertTrue(native.wait_for(10, lambda: "El programa ha terminado" in self.element("status").text))
        # The loop has stopped: with noise on, a running frame would move the particles.
        first = self.picture()
        time.sleep(0.5)
        self.assertEqual(self.picture().data, first.data)
        # And keys reach nothing any more.
        self.type_into_canvas(["D", "N"])
        time.sleep(0.3)
        self.assertEqual(self.console_text(), before)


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


class FrameTest(PageTestCase):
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
        # Every frame at the start is one step's counts over the particles at rest, so the page
        # shows exactly the painter's start picture: the page lays its two canvases out as the
        # painter's harness does.
        self.start()
        image = self.wait_for_picture(start_frame_shown)
        painter_test.OUT_DIR = OUT_DIR
        painter_test.compare_with_golden(self, "PageStart", "Start", image)

    def test_depth_dips_the_curve_and_a_ratio_of_one_half_is_red(self):
        self.start()
        self.wait_for_picture(start_frame_shown)
        self.type_into_canvas(["V"] * 4)
        # Depth 4: the well bottoms sink by 0.035 * 4, 21 rows below the flat curve.
        image = self.wait_for_picture(lambda im: abs(curve_row(im, WELL_COLUMN) - (FLAT_ROW + 21)) <= 2)
        self.assertLessEqual(abs(curve_row(image, WELL_COLUMN) - (FLAT_ROW + 21)), 2)
        self.assertGreater(count(image, is_green, 15, 244, 95, 258), 20)
        self.assertEqual(count(image, is_red, 0, 200, 300, 300), 0)
        # Noise 2 over depth 4 is exactly 0.5: both ratio texts red.
        self.type_into_canvas(["D"] * 5)
        image = self.wait_for_picture(lambda im: count(im, is_red, 15, 244, 95, 258) > 20)
        self.assertGreater(count(image, is_red, 15, 244, 95, 258), 20)
        self.assertGreater(count(image, is_red, 105, 244, 140, 258), 5)
        self.assertEqual(count(image, is_green, 0, 200, 300, 300), 0)


if __name__ == "__main__":
    PAGE_DIR = sys.argv[1]
    NATIVE_BINARY = sys.argv[2]
    OUT_DIR = sys.argv[3]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
