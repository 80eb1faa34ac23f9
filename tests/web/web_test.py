"""The browser build in Debian's headless Chromium: the page served on 127.0.0.1, the console
running in it, real WebGL 2 through Chromium's software renderer.

    /usr/bin/python3 tests/web/web_test.py SITE_DIR [unittest arguments]

SITE_DIR is the built site (build/web/site: scripts/web.sh --build-only). Each test starts a
browser with a fresh profile, so nothing stored leaks from one test to another.
"""

import io
import os
import re
import sys
import time
import unittest

from PIL import Image

import browser

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
SITE = None
SERVER = None
BASE = None

TITLE_YELLOW = (249, 168, 37)
NAVY = (20, 33, 61)
WHITE = (255, 255, 255)

# Boxes in CSS pixels of a 1280x720 page, where each screen's layout puts a label; the labels
# must have ink of their colour inside (but not fill the box: text, not a panel).
SCREENS = {
    "menu": [("title", (270, 110, 1010, 205), TITLE_YELLOW),
             ("play label", (540, 335, 740, 405), NAVY),
             ("settings label", (90, 590, 290, 632), WHITE)],
    "garage": [("title", (510, 20, 770, 80), WHITE),
               ("cash", (630, 90, 720, 135), TITLE_YELLOW),
               ("compact label", (300, 622, 480, 660), WHITE),
               ("next label", (1080, 630, 1200, 680), NAVY)],
    "levels": [("title", (430, 40, 850, 100), WHITE),
               ("level 1 number", (160, 265, 240, 335), NAVY)],
    "driving": [("timer", (630, 20, 740, 68), WHITE),
                ("gas label", (1150, 665, 1215, 692), WHITE),
                ("brake label", (995, 665, 1080, 692), WHITE)],
}


def near(pixel, colour, tolerance=40):
    return all(abs(int(p) - c) <= tolerance for p, c in zip(pixel[:3], colour))


class Picture:
    def __init__(self, png):
        self.image = Image.open(io.BytesIO(png)).convert("RGB")
        self.width, self.height = self.image.size
        self.pixels = self.image.load()

    def count(self, box, test):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(self.pixels[x, y]))

    def colours(self):
        return len(set(self.image.resize((320, 180)).getdata()))

    def brightness_spread(self):
        grey = self.image.convert("L").resize((320, 180))
        values = list(grey.getdata())
        mean = sum(values) / len(values)
        return (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5


def script_page(name, **query):
    extra = "".join("&%s=%s" % kv for kv in query.items())
    return BASE + "index.html?script=tests/" + name + extra


def run_script(b, name, timeout=240, **query):
    """Opens the page with a console script, waits for its end; returns (status, output)."""
    b.open(script_page(name, **query))
    b.wait_for("document.body.dataset.exitStatus !== undefined", timeout=timeout,
               what="the end of " + name)
    return (int(b.evaluate("document.body.dataset.exitStatus")),
            b.evaluate("document.getElementById('console-output').textContent"))


class WebScreens(unittest.TestCase):
    """The four screens, each drawn in the page after its script set it up."""

    def check_screen(self, screen, script):
        with browser.Browser(1280, 720) as b:
            status, output = run_script(b, script, console="off")
            self.assertEqual(status, 0, output)
            picture = Picture(b.screenshot_png())
        picture.image.save(os.path.join(OUT, "web_%s.png" % screen))
        self.assertEqual((picture.width, picture.height), (1280, 720))
        self.assertGreater(picture.colours(), 300, "a flat picture")
        self.assertGreater(picture.brightness_spread(), 20)
        for label, box, colour in SCREENS[screen]:
            area = (box[2] - box[0]) * (box[3] - box[1])
            ink = picture.count(box, lambda p: near(p, colour))
            self.assertGreater(ink, 120, "%s: the %s is not where the layout puts it" % (screen, label))
            self.assertLess(ink / area, 0.7, "%s: the %s is a filled box, not text" % (screen, label))
        return picture

    def test_main_menu(self):
        picture = self.check_screen("menu", "web/screen_menu.fcs")
        green = picture.count((0, 0, 1280, 720), lambda p: p[1] > p[0] + 25 and p[1] > p[2] + 25)
        self.assertGreater(green, 1280 * 720 / 50, "the town's grass behind the menu")

    def test_garage(self):
        self.check_screen("garage", "web/screen_garage.fcs")

    def test_level_selection(self):
        picture = self.check_screen("levels", "web/screen_levels.fcs")
        level1 = picture.count((110, 215, 290, 365), lambda p: near(p, TITLE_YELLOW))
        self.assertGreater(level1 / (180 * 150), 0.5, "level 1's tile is open")
        level5 = picture.count((990, 215, 1170, 365), lambda p: near(p, TITLE_YELLOW))
        self.assertLess(level5 / (180 * 150), 0.05, "level 5's tile is greyed")

    def test_driving_screen(self):
        self.check_screen("driving", "web/screen_driving.fcs")


class WebProgress(unittest.TestCase):
    def test_level_completed_then_reload_keeps_progress_and_cash(self):
        with browser.Browser(1280, 720) as b:
            status, output = run_script(b, "scripts/drive_level01.fcs")
            self.assertEqual(status, 0, output)
            # A reload of the page in the same profile: the browser's storage brings it back.
            status, output = run_script(b, "web/progress_kept.fcs")
            self.assertEqual(status, 0, output)
            # And the stored file itself: the preference store's text in IndexedDB.
            stored = b.evaluate("""new Promise((resolve) => {
                FS.syncfs(true, () => resolve(FS.readFile('/save/preferences.txt',
                                                          {encoding: 'utf8'})));
            })""")
            self.assertIn("level1=1\n", stored)
            self.assertIn("score=1300\n", stored)


class WebStorage(unittest.TestCase):
    def test_a_refused_write_is_logged_and_keeps_what_was_stored(self):
        with browser.Browser(1280, 720) as b:
            b.open(script_page("web/storage_refused.fcs", console="off"))
            b.wait_for("document.getElementById('console-output').textContent"
                       ".includes('pref score = 700')", timeout=120, what="the first write")
            b.wait_for("!Module.fcStorage.busy()", timeout=30, what="the first write to end")
            # From now on the browser's storage refuses every write, as a full disk does.
            b.evaluate("FS.syncfs = (populate, done) => setTimeout(() => "
                       "done(new Error('QuotaExceededError')), 0); 1")
            b.wait_for("document.body.dataset.exitStatus !== undefined", timeout=240)
            output = b.evaluate("fcResult.output")
            self.assertEqual(b.evaluate("fcResult.status"), 0, output)
            self.assertIn("[warning] Storage: could not write the saved game to the browser's "
                          "storage (Error: QuotaExceededError)", output)
            status, output = run_script(b, "web/storage_kept.fcs")
            self.assertEqual(status, 0, output)


class WebConsole(unittest.TestCase):
    def test_script_error_gives_exit_status_2_and_the_error(self):
        with browser.Browser(1280, 720) as b:
            status, output = run_script(b, "web/script_error.fcs")
            self.assertEqual(status, 2)
            self.assertIn("tests/web/script_error.fcs:5: error:", output)
            self.assertIn("exit status 2", b.evaluate(
                "document.getElementById('exit-status').textContent"))
            # Lines before the error ran: the menu was reached.
            self.assertNotIn(":4:", output)

    def test_yes_on_the_exit_panel_ends_on_the_end_screen(self):
        with browser.Browser(1280, 720) as b:
            status, output = run_script(b, "scripts/screens_menu_exit.fcs")
            self.assertEqual(status, 0, output)
            self.assertIn("quit", output.splitlines())
            b.wait_for("getComputedStyle(document.getElementById('end')).display === 'flex'",
                       timeout=30, what="the end screen")
            self.assertIn("Thanks for playing", b.evaluate(
                "document.getElementById('end').innerText"))
            # Nothing runs any more: the frame count stands still.
            frames = b.evaluate("Module.fcFrames")
            b.pump(1)
            self.assertEqual(b.evaluate("Module.fcFrames"), frames)

    def test_store_links_open_in_a_new_tab(self):
        with browser.Browser(1280, 720) as b:
            b.open(script_page("scripts/screens_menu_panels.fcs"))
            # Record instead of opening (the taps come seconds of game time later).
            b.evaluate("window.opened = []; window.open = (...args) => "
                       "{ opened.push(args); return null; }; 1")
            b.wait_for("document.body.dataset.exitStatus !== undefined", timeout=240)
            self.assertEqual(b.evaluate("fcResult.status"), 0, b.evaluate("fcResult.output"))
            opened = b.evaluate("opened")
        self.assertEqual(len(opened), 2, opened)
        for url, target, features in opened:
            self.assertTrue(url.startswith("https://"), url)
            self.assertEqual((target, features), ("_blank", "noopener"))

    def test_missing_script_is_reported(self):
        with browser.Browser(1280, 720) as b:
            status, output = run_script(b, "web/no_such_script.fcs", timeout=60)
            self.assertEqual(status, 2)
            self.assertIn("no_such_script.fcs: cannot be read (HTTP 404)", output)


class WebTouch(unittest.TestCase):
    """A phone in landscape (touch, device pixel ratio 2): a finger on the gas pedal and
    another turning the wheel, at the same time."""

    WIDTH, HEIGHT = 844, 390

    def test_wheel_and_gas_drive_the_car(self):
        with browser.Browser(self.WIDTH, self.HEIGHT) as b:
            b.set_viewport(self.WIDTH, self.HEIGHT, scale=2, mobile=True)
            b.open(script_page("web/touch_drive.fcs", console="off"))
            b.wait_for("document.getElementById('console-output').textContent"
                       ".includes('scene = levlscene')", timeout=180, what="the driving screen")
            self.assertEqual(b.evaluate("[innerWidth, innerHeight, devicePixelRatio]"),
                             [self.WIDTH, self.HEIGHT, 2])
            # The canvas is the page's size in device pixels.
            self.assertEqual(b.evaluate("[Module.canvas.width, Module.canvas.height]"),
                             [self.WIDTH * 2, self.HEIGHT * 2])
            png = b.screenshot_png()
            Picture(png).image.save(os.path.join(OUT, "web_phone_driving.png"))
            gas, wheel = self.controls(Picture(png))
            touch = lambda kind, points: b.page("Input.dispatchTouchEvent", type=kind,
                                                touchPoints=points)
            finger_gas = dict(x=gas[0], y=gas[1], id=1)
            finger_wheel = dict(x=wheel[0] - 30, y=wheel[1] - 40, id=2)
            touch("touchStart", [finger_gas])
            touch("touchStart", [finger_gas, finger_wheel])
            # Turn the wheel a quarter round to the right, in steps, with the gas held.
            for step in range(1, 9):
                finger_wheel = dict(x=wheel[0] - 30 + step * 9, y=wheel[1] - 40 + step * 2, id=2)
                touch("touchMove", [finger_gas, finger_wheel])
                b.pump(0.1)
            b.pump(2.5)
            touch("touchEnd", [])
            b.wait_for("document.body.dataset.exitStatus !== undefined", timeout=240,
                       what="the end of the script")
            status = int(b.evaluate("document.body.dataset.exitStatus"))
            output = b.evaluate("document.getElementById('console-output').textContent")
        self.assertEqual(status, 0, output)
        positions = [list(map(float, m.split()))
                     for m in re.findall(r"position @gamemanag.Car = (.*)", output)]
        forwards = [list(map(float, m.split()))
                    for m in re.findall(r"forward @gamemanag.Car = (.*)", output)]
        self.assertEqual(len(positions), 2, output)
        moved = sum((a - b) ** 2 for a, b in zip(positions[0], positions[1])) ** 0.5
        self.assertGreater(moved, 3, "the gas pedal moved the car: %s" % output)
        turned = sum((a - b) ** 2 for a, b in zip(forwards[0], forwards[1])) ** 0.5
        self.assertGreater(turned, 0.05, "the wheel turned the car: %s" % output)

    def test_the_canvas_follows_the_page_size_and_pixel_ratio(self):
        with browser.Browser(1280, 720) as b:
            b.open(BASE + "index.html")
            b.wait_for("window.Module && Module.fcFrames >= 5", timeout=120, what="a few frames")
            self.assertEqual(b.evaluate("[Module.canvas.width, Module.canvas.height]"),
                             [1280, 720])
            # Turned into a phone in landscape, at one and a half device pixels per CSS pixel.
            b.set_viewport(1000, 500, scale=1.5, mobile=True)
            b.wait_for("Module.canvas.width === 1500 && Module.canvas.height === 750", timeout=30,
                       what="the canvas to follow the new size")
            frames = b.evaluate("Module.fcFrames")
            b.wait_for("Module.fcFrames > %d + 5" % frames, timeout=30, what="frames at the new size")

    @staticmethod
    def controls(picture):
        """The gas pedal's and the wheel's centres in CSS pixels, found where the layout puts
        them: the light grey pedal at the right of the bottom, the wheel's rim at the left."""
        scale = picture.width / WebTouch.WIDTH
        def centre(box):
            xs, ys = [], []
            x0, y0, x1, y1 = (int(v * scale) for v in box)
            for y in range(y0, y1):
                for x in range(x0, x1):
                    p = picture.pixels[x, y]
                    if min(p) > 200:
                        xs.append(x)
                        ys.append(y)
            if len(xs) < 50:
                raise AssertionError("no light control inside %s" % (box,))
            return (sum(xs) / len(xs) / scale, sum(ys) / len(ys) / scale)
        w, h = WebTouch.WIDTH, WebTouch.HEIGHT
        return centre((w - 90, h * 0.6, w, h * 0.9)), centre((0, h * 0.55, w * 0.25, h))


class WebEditor(unittest.TestCase):
    """The level editor in the page: a piece armed on the palette and placed with a real
    mouse click on the yard."""

    def test_a_click_on_the_yard_places_the_armed_piece(self):
        with browser.Browser(1280, 720) as b:
            b.open(script_page("web/editor_place.fcs", console="off"))
            b.wait_for("document.getElementById('console-output').textContent"
                       ".includes('scene = leveleditor')", timeout=180, what="the editor with a cone armed")
            # The middle of the plan (the yard's centre): x 200..1010, y 60..710 in CSS pixels.
            mouse = lambda kind: b.page("Input.dispatchMouseEvent", type=kind, x=605, y=385,
                                        button="left", buttons=1 if kind == "mousePressed" else 0,
                                        clickCount=1)
            mouse("mousePressed")
            b.pump(0.3)
            mouse("mouseReleased")
            b.wait_for("document.body.dataset.exitStatus !== undefined", timeout=120,
                       what="the end of the script")
            status = int(b.evaluate("document.body.dataset.exitStatus"))
            output = b.evaluate("document.getElementById('console-output').textContent")
            png = b.screenshot_png()
        Picture(png).image.save(os.path.join(OUT, "web_editor.png"))
        self.assertEqual(status, 0, output)
        self.assertIn("(not saved)", output)
        picture = Picture(png)
        # The cone: orange ink round the click.
        orange = picture.count((585, 365, 625, 405), lambda p: near(p, (255, 140, 26), 45))
        self.assertGreater(orange, 20, "the cone is drawn where it was placed")


OUT = None

if __name__ == "__main__":
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], "fourcorners.wasm")):
        sys.exit("usage: web_test.py SITE_DIR [unittest arguments] "
                 "(SITE_DIR holds the built page: scripts/web.sh --build-only)")
    SITE = os.path.abspath(sys.argv.pop(1))
    OUT = os.environ.get("FOURCORNERS_WEB_TEST_OUT", os.path.join(SITE, "..", "test-out"))
    os.makedirs(OUT, exist_ok=True)
    SERVER, BASE = browser.serve(SITE, {"/tests/": TESTS})
    unittest.main()
