"""The page's painter in a real headless Chromium, through its harness (painter_harness.html):
the whole canvas at 300 x 300 against golden pictures, the same states at 900 x 900 checked
part by part against the frame's description, and texts whose characters advance.

    /usr/bin/python3 painter_test.py HARNESS_DIR OUT_DIR [unittest arguments]

HARNESS_DIR holds the built harness; a picture that differs from its golden one is written
into OUT_DIR with a picture of the differences (magenta where they differ)."""

import collections
import json
import os
import sys
import unittest

# The harness the scripts share (scripts/lib/), and this folder's other test modules.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "scripts", "lib"), HERE]
import browser  # noqa: E402
import native  # noqa: E402

HARNESS_DIR = None
OUT_DIR = None
GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")

# A state the harness sets before it paints: the particles placed (as start-up does), then the
# script: a letter is a key, "." a time step, "|" a frame painted on the way; then the bins
# given are set directly. Every state is settled: no step runs with noise, so the picture
# depends only on the painting.
Case = collections.namedtuple("Case", "name picture script bins")

CASES = [
    Case("Start", "Start", ".", {}),
    Case("DepthThree", "DepthThree", "VVV.", {}),
    Case("ThousandTwentyFourWells", "ThousandTwentyFourWellsDepthTwo", "MMMMMMMMVV.", {}),
    Case("ThousandParticles", "ThousandParticles", "VVNNNNNNNNNNNNNNNN.", {}),
    # Noise 2 over depth 4 is exactly 0.5: red. The keys come after the step.
    Case("RedRatio", "RedRatio", "VVVV.DDDDD", {}),
    # Bars well below the window's top, every other bin empty; 428 would reach the top.
    Case("ShortBars", "ShortBars", "", {0: 40, 10: 100, 39: 250}),
]
# The red picture once more, after a green frame painted on the way: texts that change must
# replace the old ones. The step after it adds the same counts again (depth 4, no noise).
REPAINTED = Case("RedRatioAfterAGreenFrame", "RedRatio", "VVVV.|.DDDDD", {})

SMALL = 300
LARGE = 900  # three times: the centre of each 3 x 3 block is the point a small pixel samples

WHITE = (255, 255, 255)
BLUE = (0, 0, 255)
GREEN = (0, 255, 0)
BLACK = (0, 0, 0)


class Harness:
    """One headless Chromium large enough for the enlarged canvas; each state in a freshly
    loaded harness, so that none inherits another's."""

    def __init__(self):
        self.server = browser.PageServer(HARNESS_DIR)
        try:
            self.browser = browser.Browser(window_size=(LARGE + 100, LARGE + 300))
        except BaseException:
            self.server.close()
            raise
        self.driver = self.browser.driver
        self.driver.set_script_timeout(30)

    def close(self):
        try:
            self.browser.close()
        finally:
            self.server.close()

    def paint(self, case, size):
        """The canvas's picture after the case's state is painted at size x size, and the
        description of that frame."""
        self.driver.get(self.server.url + "painter_harness.html")
        assert native.wait_for(30, lambda: self.driver.execute_script("return harnessReady;")), "no harness"
        described = self.driver.execute_async_script("""
            var script = arguments[0], bins = arguments[1], size = arguments[2];
            var done = arguments[arguments.length - 1];
            Module._harnessPlace();
            for (var i = 0; i < script.length; i++) {
              var c = script.charAt(i);
              if (c === '.') Module._harnessStep();
              else if (c === '|') paintAt(size);
              else Module._harnessKey(c.charCodeAt(0));
            }
            Object.keys(bins).forEach(function(bin) { Module._harnessSetBin(+bin, bins[bin]); });
            paintAt(size);
            var description = UTF8ToString(Module._harnessDescription());
            // Two animation frames: the canvases have been shown by then.
            requestAnimationFrame(function() { requestAnimationFrame(function() { done(description); }); });
            """, case.script, {str(k): v for k, v in case.bins.items()}, size)
        image = browser.decode_png(self.driver.find_element("id", "window").screenshot_as_png)
        assert (image.width, image.height) == (size, size), (image.width, image.height)
        return image, json.loads(described)

    def text_width(self, text, size):
        """The browser's width of a text in the painter's font at size x size."""
        return self.driver.execute_script("""
            var context = document.createElement('canvas').getContext('2d');
            context.font = (10 * arguments[1] / 300) + 'px sans-serif';
            return context.measureText(arguments[0]).width;""", text, size)


def differences(got, want):
    """Magenta where the pictures differ, a pale copy of the wanted one elsewhere."""
    out = bytearray(len(want.data))
    for i in range(0, len(want.data), 3):
        if got.data[i:i + 3] != want.data[i:i + 3]:
            out[i:i + 3] = b"\xff\x00\xff"
        else:
            for k in range(3):
                out[i + k] = (want.data[i + k] + 3 * 255) // 4
    return browser.Image(want.width, want.height, out)


def compare_with_golden(test, name, picture, got):
    """Fails unless got is the golden picture, pixel for pixel; writes it and its differences
    into OUT_DIR when it is not."""
    path = os.path.join(GOLDEN_DIR, picture + ".png")
    os.makedirs(OUT_DIR, exist_ok=True)
    got_path = os.path.join(OUT_DIR, name + ".png")
    if not os.path.exists(path):
        browser.write_png(got, got_path)
        test.fail("no golden picture %s; this frame is in %s: look at it before copying it there" % (path, got_path))
    want = browser.read_png(path)
    test.assertEqual((got.width, got.height), (want.width, want.height))
    if got.data == want.data:
        return
    diff_path = os.path.join(OUT_DIR, name + ".diff.png")
    browser.write_png(got, got_path)
    browser.write_png(differences(got, want), diff_path)
    differing = [i // 3 for i in range(0, len(got.data), 3) if got.data[i:i + 3] != want.data[i:i + 3]]
    x, y = differing[0] % got.width, differing[0] // got.width
    test.fail("%d pixels differ from %s, the first at column %d, row %d from the top: %s, the golden %s; "
              "this frame is in %s, the differences in magenta in %s"
              % (len(differing), path, x, y, got.at(x, y), want.at(x, y), got_path, diff_path))


# Window coordinates (-1 to 1, y up) to continuous pixel coordinates (y down) of a size.
def column_at(x, size):
    return (x + 1.0) * 0.5 * size


def row_at(y, size):
    return (1.0 - y) * 0.5 * size


def is_ink(p, colour):
    """A pixel of a text's antialiased letters: the text's colour over white, in some share."""
    if p == WHITE:
        return False
    if colour == BLACK:
        return abs(p[0] - p[1]) <= 2 and abs(p[1] - p[2]) <= 2
    full = [k for k in range(3) if colour[k] == 255]
    rest = [k for k in range(3) if colour[k] == 0]
    return all(p[k] >= 250 for k in full) and max(p[k] for k in rest) - min(p[k] for k in rest) <= 2


def text_colour(text):
    return tuple(int(round(c * 255)) for c in text["colour"])


# Where each text may lie, in window coordinates (x0, y0, x1, y1): the heading top right, the
# ratio's label and value bottom left. Nothing else is ever drawn there.
TEXT_BOXES = [(0.45, 0.78, 1.0, 0.99), (-0.97, -0.79, -0.36, -0.6), (-0.36, -0.79, 0.3, -0.6)]


def ink_box(image, text, box):
    """The smallest box (left, top, right, bottom, right and bottom excluded) of the text's ink
    within its search box, or None."""
    x0, y0, x1, y1 = box
    size = image.width
    colour = text_colour(text)
    found = None
    for y in range(int(row_at(y1, size)), int(row_at(y0, size))):
        for x in range(int(column_at(x0, size)), min(size, int(column_at(x1, size)))):
            if is_ink(image.at(x, y), colour):
                if found is None:
                    found = [x, y, x + 1, y + 1]
                else:
                    found = [min(found[0], x), min(found[1], y), max(found[2], x + 1), max(found[3], y + 1)]
    return found


def in_text_box(x, y):
    return any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in TEXT_BOXES)


class PainterTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.harness = Harness()

    @classmethod
    def tearDownClass(cls):
        cls.harness.close()


class GoldenTest(PainterTestCase):
    def test_canvas_is_its_golden_picture(self):
        for case in CASES + [REPAINTED]:
            with self.subTest(case.name):
                image, _ = self.harness.paint(case, SMALL)
                compare_with_golden(self, case.name, case.picture, image)


class EnlargedChecks:
    """Checks of a picture painted larger than 300 x 300, at any size: every part keeps its
    place, lines and texts as many times as wide as the picture is larger, filled parts where
    the small picture has them. The page's tests use them on the page's own canvas."""

    def check_enlarged(self, small, large, frame):
        self.check_filled_parts(small, large)
        self.check_curve(large, frame)
        self.check_base_line(large, frame)
        self.check_discs(large, frame)
        self.check_bars(large, frame)
        self.check_texts(small, large, frame)

    def check_filled_parts(self, small, large):
        # A small pixel whose 3 x 3 neighbourhood is all one colour lies inside a bar, a disc or
        # the white: the large pixel at the same point must have that colour. Lines (within a
        # pixel of the small ones) and the texts (another size of the font) are left to the
        # checks below.
        scale = large.width / SMALL
        wrong = []
        for y in range(1, SMALL - 1):
            for x in range(1, SMALL - 1):
                p = small.at(x, y)
                if any(small.at(x + dx, y + dy) != p for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    continue
                if in_text_box((x + 0.5) / 150 - 1, 1 - (y + 0.5) / 150):
                    continue
                at = (int((x + 0.5) * scale), int((y + 0.5) * scale))
                if large.at(*at) != p:
                    wrong.append((x, y, p, large.at(*at)))
        self.assertEqual(wrong[:5], [], "%d filled pixels of the small picture differ in the large one" % len(wrong))

    def dark_run(self, image, column, centre):
        """The black rows of a column near centre, as (first, count)."""
        reach = max(6, int(image.width / SMALL) + 3)
        rows = [y for y in range(max(0, int(centre) - reach), min(image.height, int(centre) + reach + 1))
                if image.at(column, y) == BLACK]
        self.assertTrue(rows, "no black pixel in column %d near row %.1f" % (column, centre))
        self.assertEqual(rows, list(range(rows[0], rows[0] + len(rows))), "column %d: not one run" % column)
        return rows[0], len(rows)

    def check_line_at(self, image, column, row, slope):
        # A line w pixels wide covers w / cos(angle) of the column: that many pixel centres,
        # or one more.
        first, count = self.dark_run(image, column, row)
        height = image.width / SMALL * (1 + slope * slope) ** 0.5
        self.assertTrue(int(height) <= count <= int(height) + 1, "column %d: %d rows black" % (column, count))
        self.assertLessEqual(abs(first + count / 2 - row), 1.0, "column %d: line at %.1f, not %.1f"
                             % (column, first + count / 2, row))

    def check_curve(self, image, frame):
        size = image.width
        curve = frame["curve"]
        discs = frame["discs"]
        checked = 0
        for column in range(size // 60, size, size // 30):
            x = (column + 0.5) / (size / 2) - 1
            k = next((k for k in range(len(curve) - 1) if curve[k][0] <= x < curve[k + 1][0]), None)
            if k is None:
                continue
            (xa, ya), (xb, yb) = curve[k], curve[k + 1]
            y = ya + (yb - ya) * (x - xa) / (xb - xa)
            slope = (yb - ya) / (xb - xa)
            # Where it is nearly flat and no disc covers it.
            if abs(slope) > 0.25 or any(abs(d[0] - x) < 0.05 and abs(d[1] - y) < 0.05 for d in discs):
                continue
            self.check_line_at(image, column, row_at(y, size), slope)
            checked += 1
        self.assertGreater(checked, 5, "too few columns of the curve checked")

    def check_base_line(self, image, frame):
        size = image.width
        (xa, y), (xb, _) = frame["baseLine"]
        bars = [b for b in frame["bars"] if b[3] > b[2]]
        for column in range(int(column_at(xa, size)) + 3, int(column_at(xb, size)) - 3, size // 45):
            x = (column + 0.5) / (size / 2) - 1
            if any(b[0] - 0.01 <= x <= b[1] + 0.01 for b in bars):
                continue
            self.check_line_at(image, column, row_at(y, size), 0.0)
        # It ends at its ends, past them by half its width at most. The row below its middle
        # is below every bar.
        past = int(size / SMALL / 2) + 2
        row = int(row_at(y, size)) + 1
        for column in (int(column_at(xa, size)) - past, int(column_at(xb, size)) + past):
            self.assertEqual(image.at(column, row), WHITE, "the base line reaches column %d" % column)

    def check_discs(self, image, frame):
        size = image.width
        centres = sorted(set((round(x, 5), round(y, 5)) for x, y in frame["discs"]))
        self.assertTrue(centres, "no discs")
        # The sphere's outline: a 15-gon of radius 0.015 around each centre.
        radius = 0.015 * size / 2
        area = 15 / 2 * radius * radius * 0.40673664  # sin(24 degrees)
        reach = int(radius) + 6
        for cx, cy in centres:
            column, row = column_at(cx, size), row_at(cy, size)
            self.assertEqual(image.at(int(column), int(row)), BLUE, "no disc at %s" % ((cx, cy),))
            near = [(column_at(x, size), row_at(y, size)) for x, y in centres
                    if abs(column_at(x, size) - column) < 2 * reach and abs(row_at(y, size) - row) < 2 * reach]
            blue = [(x, y) for y in range(int(row) - reach, int(row) + reach + 1)
                    for x in range(int(column) - reach, int(column) + reach + 1)
                    if 0 <= x < size and 0 <= y < size and image.at(x, y) == BLUE]
            # Every blue pixel around it belongs to a disc of the right size.
            for x, y in blue:
                self.assertTrue(any((x + 0.5 - c) ** 2 + (y + 0.5 - r) ** 2 <= (radius + 1) ** 2 for c, r in near),
                                "blue at (%d, %d), off every disc near %s" % (x, y, (cx, cy)))
            if len(near) > 1:
                continue
            # A disc on its own: its area and its middle.
            self.assertLessEqual(abs(len(blue) - area), 0.08 * area, "disc at %s: %d blue pixels" % ((cx, cy), len(blue)))
            mean_x = sum(x + 0.5 for x, _ in blue) / len(blue)
            mean_y = sum(y + 0.5 for _, y in blue) / len(blue)
            self.assertLessEqual(abs(mean_x - column) + abs(mean_y - row), 1.0, "disc at %s drawn at (%.1f, %.1f)"
                                 % ((cx, cy), mean_x, mean_y))

    def check_bars(self, image, frame):
        size = image.width
        bars = frame["bars"]
        for i, (left, right, bottom, top) in enumerate(bars):
            if top <= bottom:
                continue
            x0, x1 = column_at(left, size), column_at(right, size)
            middle = int((x0 + x1) / 2)
            top_row = row_at(min(top, 1.0), size)
            bottom_row = row_at(bottom, size)
            # Green from the base line up to its top, and not above.
            for y in range(int(top_row) + 1, int(bottom_row) - 1):
                self.assertEqual(image.at(middle, y), GREEN, "bar %d: row %d" % (i, y))
            if top < 1.0:
                self.assertNotEqual(image.at(middle, int(top_row) - 2), GREEN, "bar %d reaches past its top" % i)
            # Its sides, half way up.
            y = int((top_row + bottom_row) / 2)
            self.assertEqual(image.at(int(x0) + 1, y), GREEN, "bar %d: left side" % i)
            self.assertEqual(image.at(int(x1) - 2, y), GREEN, "bar %d: right side" % i)
            for side, neighbour in ((int(x0) - 2, i - 1), (int(x1) + 1, i + 1)):
                if 0 <= neighbour < len(bars) and row_at(bars[neighbour][3], size) < y:
                    continue
                if 0 <= side < size:
                    self.assertNotEqual(image.at(side, y), GREEN, "bar %d: wider than its bin" % i)

    def check_texts(self, small, large, frame):
        scale = large.width / SMALL
        for text, box in zip(frame["texts"], TEXT_BOXES):
            a = ink_box(small, text, box)
            b = ink_box(large, text, box)
            self.assertIsNotNone(a, "no %r in the small picture" % text["characters"])
            self.assertIsNotNone(b, "no %r in the large picture" % text["characters"])
            width = a[2] - a[0]
            # As many times as far from the corner, as wide and as tall, within what another size
            # of the font makes of each letter.
            for got, small_value, slack in ((b[0], a[0], 1), (b[1], a[1], 4 / 3), (b[2], a[2], max(4 / 3, width * 0.05)),
                                            (b[3], a[3], 4 / 3)):
                self.assertLessEqual(abs(got - scale * small_value), slack * scale,
                                     "%r: ink box %s, the small one %s" % (text["characters"], b, a))


class EnlargedTest(PainterTestCase, EnlargedChecks):
    """At three times the size every part keeps its place, lines and texts three times as
    wide, filled parts where the small picture has them."""

    def test_parts_scale_and_stay_in_place(self):
        for case in CASES:
            with self.subTest(case.name):
                small = browser.read_png(os.path.join(GOLDEN_DIR, case.picture + ".png"))
                large, frame = self.harness.paint(case, LARGE)
                self.check_enlarged(small, large, frame)

    def test_start_description_is_the_golden_one(self):
        # The page's tests check its enlarged start frame against this description.
        _, frame = self.harness.paint(CASES[0], SMALL)
        path = os.path.join(GOLDEN_DIR, "Start.json")
        if not os.path.exists(path):
            os.makedirs(OUT_DIR, exist_ok=True)
            got_path = os.path.join(OUT_DIR, "Start.json")
            with open(got_path, "w") as f:
                json.dump(frame, f)
            self.fail("no golden description %s; this frame's is in %s" % (path, got_path))
        with open(path) as f:
            self.assertEqual(frame, json.load(f))


class TextTest(PainterTestCase):
    def test_characters_advance_one_after_another(self):
        # Each text's letters span the width the browser gives the whole text, from its raster
        # position on (after its leading blanks), at both sizes.
        for case in (CASES[0], CASES[4]):
            for size in (SMALL, LARGE):
                image, frame = self.harness.paint(case, size)
                for text, box in zip(frame["texts"], TEXT_BOXES):
                    with self.subTest(case=case.name, size=size, text=text["characters"]):
                        characters = text["characters"]
                        shown = characters.lstrip(" ")
                        left = column_at(text["raster"][0], size) + self.harness.text_width(
                            characters[:len(characters) - len(shown)], size)
                        width = self.harness.text_width(shown, size)
                        ink = ink_box(image, text, box)
                        self.assertIsNotNone(ink)
                        slack = 2 * size / SMALL
                        self.assertLessEqual(abs(ink[0] - left), slack, "starts at %d, not %.1f" % (ink[0], left))
                        self.assertLessEqual(abs(ink[2] - (left + width)), slack,
                                             "ends at %d, not %.1f" % (ink[2], left + width))


if __name__ == "__main__":
    HARNESS_DIR = sys.argv[1]
    OUT_DIR = sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
