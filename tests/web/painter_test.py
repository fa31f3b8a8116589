"""The page's painters through their harness (painter_harness.html), opened from disk. In
headless Chromium, the WebGL painter: the whole canvas at 300 x 300 against golden pictures,
with the machine's fonts and under two font configurations (a minimal set, and one with the
fonts that other packages bring), the same states at 900 x 900 checked part by part against
the frame's description, and texts whose characters advance. In Chromium with WebGL turned
off and in Firefox with WebGL disabled, the 2D painter that the harness then chooses, as the
page does: each golden picture within the stated tolerance (close_to_golden).

    /usr/bin/python3 painter_test.py BROWSER HARNESS_DIR OUT_DIR [unittest arguments]

BROWSER is chromium (every case) or firefox (the 2D painter's); HARNESS_DIR holds the built
harness; a picture that differs from its golden one is written into OUT_DIR with a picture of
the differences (magenta where they differ)."""

import collections
import json
import os
import subprocess
import sys
import tempfile
import unittest

# The harness the scripts share (scripts/lib/), and this folder's other test modules.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "scripts", "lib"), HERE]
import browser  # noqa: E402
import native  # noqa: E402
import pages  # noqa: E402

BROWSER = None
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
    """One browser large enough for the enlarged canvas; each state in a freshly loaded
    harness, so that none inherits another's. webgl False turns WebGL off in the browser, env
    adds to Chromium's environment."""

    def __init__(self, webgl=True, env=None):
        self.page = pages.BROWSERS[BROWSER](webgl=webgl, size=(LARGE + 100, LARGE + 300), env=env)

    def close(self):
        self.page.close()

    def open(self):
        self.page.navigate("file://" + os.path.join(HARNESS_DIR, "painter_harness.html"))
        assert native.wait_for(30, lambda: self.page.evaluate("harnessReady")), "no harness"

    def painter(self):
        """The painter the harness chose: 1 WebGL, 2 the 2D canvas."""
        return self.page.evaluate("harnessPainter")

    def paint(self, case, size):
        """The canvas's picture after the case's state is painted at size x size, and the
        description of that frame."""
        self.open()
        described = self.page.evaluate("""(function(script, bins, size) {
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
            return new Promise(function(done) {
              requestAnimationFrame(function() { requestAnimationFrame(function() { done(description); }); });
            });
          })(%s, %s, %d)""" % (json.dumps(case.script), json.dumps({str(k): v for k, v in case.bins.items()}), size))
        image = self.page.screenshot("#window")
        assert (image.width, image.height) == (size, size), (image.width, image.height)
        return image, json.loads(described)

    def text_width(self, text, size):
        """The browser's width of a text in the painter's font at size x size."""
        return self.page.evaluate("""(function() {
            var context = document.createElement('canvas').getContext('2d');
            context.font = (10 * %d / 300) + 'px "Quelvanta Picture Sans"';
            return context.measureText(%s).width; })()""" % (size, json.dumps(text)))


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
        self.harness.open()
        self.assertEqual(self.harness.painter(), 1, "the harness did not choose the WebGL painter")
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


# The fonts other packages bring (gnuplot and imagemagick recommend the first two), each by a
# file it installs: on a machine with them, the browser's sans-serif is another face.
EXTRA_FONTS = [("fonts-liberation", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
               ("fonts-urw-base35", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"),
               ("fonts-dejavu-extra", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf")]
MINIMAL_FONTS = ("fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")


def font_configuration(folder, font_dirs):
    """A fontconfig file that finds fonts in font_dirs only, with the system's own rules."""
    path = os.path.join(folder, "fonts-%d.conf" % len(os.listdir(folder)))
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n')
        for font_dir in font_dirs:
            f.write("  <dir>%s</dir>\n" % font_dir)
        f.write('  <cachedir>%s</cachedir>\n  <include ignore_missing="yes">/etc/fonts/conf.d</include>\n'
                '</fontconfig>\n' % os.path.join(folder, "cache"))
    return path


def families(configuration):
    listed = subprocess.run(["fc-list", ":", "family"], env=dict(os.environ, FONTCONFIG_FILE=configuration),
                            stdout=subprocess.PIPE, check=True, text=True).stdout
    return set(name for line in listed.splitlines() for name in line.split(","))


class FontConfigurationsTest(unittest.TestCase):
    """The golden pictures hold whatever fonts the machine has: under a configuration with only
    DejaVu Sans, and under one with every font of the machine, the extra ones among them."""

    def test_golden_pictures_with_few_fonts_and_with_many(self):
        for package, path in [MINIMAL_FONTS] + EXTRA_FONTS:
            self.assertTrue(os.path.exists(path), "%s is missing: install the Debian package %s" % (path, package))
        with tempfile.TemporaryDirectory(prefix="quelvanta-fonts-") as folder:
            minimal = font_configuration(folder, [os.path.dirname(MINIMAL_FONTS[1])])
            many = font_configuration(folder, ["/usr/share/fonts"])
            # The two configurations differ by the faces the browser's sans-serif would take.
            self.assertNotIn("Liberation Sans", families(minimal))
            self.assertTrue({"Liberation Sans", "Nimbus Sans", "DejaVu Sans Condensed"} <= families(many))
            for name, configuration in (("few", minimal), ("many", many)):
                harness = Harness(env={"FONTCONFIG_FILE": configuration})
                try:
                    for case in CASES:
                        with self.subTest(fonts=name, case=case.name):
                            image, _ = harness.paint(case, SMALL)
                            compare_with_golden(self, "%s-fonts-%s" % (name, case.name), case.picture, image)
                finally:
                    harness.close()


# The 2D painter against the WebGL painter's golden pictures. Its edges are antialiased, so it
# may differ from them where a pixel is within one pixel of an edge; nowhere else, and not in
# where the parts are:
#  - a pixel whose 3 x 3 neighbourhood in the golden picture is one colour (inside a bar, a
#    disc, the white) has that colour, outside the texts' boxes, but for a faint fringe (at
#    most FRINGE of 255 in any channel) where the ends of the curve's steep segments reach
#    past the pixels WebGL lights at the bottom of a narrow well;
#  - each disc that stands alone has its centre (the centroid of its blue) within CENTRE_SLACK
#    pixels of the golden one's;
#  - the curve's row (the centroid of its dark pixels in a column, where it is nearly flat and
#    no disc is near) within ROW_SLACK pixels of the golden one's; WebGL lights the row the
#    line passes through, so its centre may lie half a pixel from the line's;
#  - each bar's height (the green in its middle column, partial pixels counted by their share)
#    within one pixel of the golden one's;
#  - each text's ink box within one pixel of the golden one's, on every side.
FRINGE = 12
CENTRE_SLACK = 0.5
ROW_SLACK = 0.6
HEIGHT_SLACK = 1.0
TEXT_SLACK = 1


def share_of(colour, p):
    """How much of a colour over white or black a pixel shows, from 0 to 1."""
    if colour == BLUE:
        return max(0, p[2] - p[0]) / 255
    if colour == GREEN:
        return max(0, p[1] - p[0]) / 255
    return (255 - sum(p) / 3) / 255


def centroid(image, colour, x0, y0, x1, y1):
    """The centroid of a colour's shares in a box, and their sum."""
    total = sx = sy = 0.0
    for y in range(max(0, y0), min(image.height, y1)):
        for x in range(max(0, x0), min(image.width, x1)):
            w = share_of(colour, image.at(x, y))
            total += w
            sx += w * (x + 0.5)
            sy += w * (y + 0.5)
    return (sx / total, sy / total, total) if total > 0 else (None, None, 0.0)


def close_to_golden(test, name, picture, got, frame):
    """Fails unless got is the golden picture within the tolerance above; writes it and its
    differences into OUT_DIR when it is not."""
    want = browser.read_png(os.path.join(GOLDEN_DIR, picture + ".png"))
    test.assertEqual((got.width, got.height), (want.width, want.height))
    size = want.width
    problems = []
    wrong = []
    for y in range(1, size - 1):
        for x in range(1, size - 1):
            p = want.at(x, y)
            if any(want.at(x + dx, y + dy) != p for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                continue
            if in_text_box((x + 0.5) / 150 - 1, 1 - (y + 0.5) / 150):
                continue
            if max(abs(a - b) for a, b in zip(got.at(x, y), p)) > FRINGE:
                wrong.append((x, y, p, got.at(x, y)))
    if wrong:
        problems.append("%d pixels away from every edge differ, the first %s" % (len(wrong), wrong[:3]))

    radius = 0.015 * size / 2
    reach = int(radius) + 2
    centres = sorted(set((column_at(x, size), row_at(y, size)) for x, y in frame["discs"]))
    for cx, cy in centres:
        if any(0 < (cx - x) ** 2 + (cy - y) ** 2 < (2 * radius + 4) ** 2 for x, y in centres):
            continue
        box = (int(cx) - reach, int(cy) - reach, int(cx) + reach + 1, int(cy) + reach + 1)
        a = centroid(want, BLUE, *box)
        b = centroid(got, BLUE, *box)
        if a[0] is None or b[0] is None or abs(a[0] - b[0]) > CENTRE_SLACK or abs(a[1] - b[1]) > CENTRE_SLACK:
            problems.append("disc at (%.1f, %.1f): its centre %s, the golden one's %s" % (cx, cy, b[:2], a[:2]))

    curve = frame["curve"]
    discs = frame["discs"]
    for column in range(3, size - 3, 7):
        x = (column + 0.5) / (size / 2) - 1
        k = next((k for k in range(len(curve) - 1) if curve[k][0] <= x < curve[k + 1][0]), None)
        if k is None:
            continue
        (xa, ya), (xb, yb) = curve[k], curve[k + 1]
        y = ya + (yb - ya) * (x - xa) / (xb - xa)
        if abs((yb - ya) / (xb - xa)) > 0.25 or any(abs(d[0] - x) < 0.06 and abs(d[1] - y) < 0.06 for d in discs):
            continue
        row = int(row_at(y, size))
        a = centroid(want, BLACK, column, row - 3, column + 1, row + 4)
        b = centroid(got, BLACK, column, row - 3, column + 1, row + 4)
        if a[1] is None or b[1] is None or abs(a[1] - b[1]) > ROW_SLACK:
            problems.append("curve in column %d: at row %s, the golden one at %s" % (column, b[1], a[1]))

    for i, (left, right, bottom, top) in enumerate(frame["bars"]):
        if top <= bottom:
            continue
        middle = int((column_at(left, size) + column_at(right, size)) / 2)
        upper = max(0, int(row_at(min(top, 1.0), size)) - 2)
        lower = int(row_at(bottom, size)) + 2
        a = centroid(want, GREEN, middle, upper, middle + 1, lower)[2]
        b = centroid(got, GREEN, middle, upper, middle + 1, lower)[2]
        if abs(a - b) > HEIGHT_SLACK:
            problems.append("bar %d: %.2f pixels high, the golden one %.2f" % (i, b, a))

    for text, box in zip(frame["texts"], TEXT_BOXES):
        a = ink_box(want, text, box)
        b = ink_box(got, text, box)
        if a is None or b is None or max(abs(p - q) for p, q in zip(a, b)) > TEXT_SLACK:
            problems.append("%r: its ink box %s, the golden one %s" % (text["characters"], b, a))

    if problems:
        os.makedirs(OUT_DIR, exist_ok=True)
        got_path = os.path.join(OUT_DIR, name + ".png")
        diff_path = os.path.join(OUT_DIR, name + ".diff.png")
        browser.write_png(got, got_path)
        browser.write_png(differences(got, want), diff_path)
        test.fail("%s against %s: %s; this frame is in %s, the differences in magenta in %s"
                  % (name, picture, "; ".join(problems[:6]), got_path, diff_path))


class WithoutWebGLTest(unittest.TestCase):
    """In a browser with WebGL turned off the harness chooses the 2D painter, as the page does;
    it draws each golden picture within the tolerance."""

    @classmethod
    def setUpClass(cls):
        cls.harness = Harness(webgl=False)

    @classmethod
    def tearDownClass(cls):
        cls.harness.close()

    def test_2d_painter_draws_the_golden_pictures(self):
        self.harness.open()
        self.assertEqual(self.harness.painter(), 2, "the harness did not choose the 2D painter")
        for case in CASES + [REPAINTED]:
            with self.subTest(case.name):
                image, frame = self.harness.paint(case, SMALL)
                close_to_golden(self, "2d-" + case.name, case.picture, image, frame)


if __name__ == "__main__":
    BROWSER = sys.argv[1]
    HARNESS_DIR = os.path.abspath(sys.argv[2])
    OUT_DIR = sys.argv[3]
    if BROWSER not in pages.BROWSERS:
        sys.exit("the browser is one of %s, not %r" % (", ".join(sorted(pages.BROWSERS)), BROWSER))
    # The golden pictures are Chromium's WebGL; in Firefox the 2D painter is held to them.
    tests = None if BROWSER == "chromium" else ["WithoutWebGLTest"]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], defaultTest=tests, verbosity=2)
