#!/usr/bin/env python3
"""The page on a phone: headless Chromium through its DevTools protocol, a phone's screen and
touch emulated (Emulation.setDeviceMetricsOverride with mobile, setTouchEmulationEnabled), the
page the build made served on 127.0.0.1.

- In portrait and in landscape a whole game is played by taps alone (Input.dispatchTouchEvent):
  the title, a game that parks a brick on the stack and takes it back, a name typed through
  the text field (Input.insertText, an umlaut, a Backspace, ENTER), the top ten and the
  question; the table is there on the next visit. Screenshots of the title are checked: the
  whole picture visible, every target inside the viewport, none over the picture or another.
- The game's record goes out as a share link; opened, it plays to the final screen and table
  of the native headless run of that record.
- Offline: after a visit the server is stopped and the network switched off; a reload shows
  the title, and the shared game plays. The manifest and worker leave no installability error.
- A game closed mid-game is offered on the next visit; continued, it stands where it stood,
  and after a few more keys its screen is that of the native run of the whole game.
- The picture at 1366 x 657 and at 390 x 844 is the largest 4:3 rectangle that fits. There the
  display chosen on the page stays for the next visit, and the guide downloads in both forms.

Every wait polls for what it needs to see, each screen's taps once the page's ready log says
the game waits for them. Screenshots are left in OUT_DIR. Figures: the page's weight with its
service worker, and the time to the title on the offline visit.

usage: web_phone.py PAGE_DIR PALVEK DATA_DIR OUT_DIR
Exit code 77 (skipped) when the page was not built (PAGE_DIR "none") or Chromium is missing."""

import base64
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import indexed_png  # noqa: E402  (the PNG's chunks and filters)
import measure_web  # noqa: E402  (the DevTools driver)
import web_e2e  # noqa: E402  (the server, the browser, the native run's screen digest)

SKIPPED = 77
WAIT_S = 60
# A shared game plays in real time, as long as it was played.
PLAYBACK_S = 180
PHONE_SCALE = 3
PORTRAIT = (390, 844)
LANDSCAPE = (844, 390)
LAPTOP = (1366, 657)
# The name typed, as code page 437 bytes after its length: rank 1 of the top ten.
NAME = "Jürgen"
RANK_ONE = "06" + "4a817267656e"
# The stack keys' tokens in a record: Insert parks the brick, 1 takes back slot 1's.
STACK_TOKENS = ("ext:82", "chr:49")
# What the targets say, in the words of the game's guide.
GUIDE_WORDS = ["help", "play", "options", "quit", "drop the brick", "end the game",
               "stack slot 1", "stack slot 2", "stack slot 3", "column eraser",
               "park any brick", "fetch the top brick", "sound on / off",
               "troublemaker on / off", "pause", "faster", "slower", "test the speed",
               "change colours", "save", "Y quits", "N starts a new game"]
TARGETS = ".pad button, .pad input"
# A continued game goes on in real time at the first step of its game clock after the record.
HAND_OVER_SLACK_MS = 50
# A picture pixel seen in a screenshot may differ this much per channel from the canvas's.
COLOUR_SLACK = 8


def fail(message):
    print("web_phone: " + message, file=sys.stderr)
    sys.exit(1)


def say(message):
    print("web_phone: " + message)


def png_rgb(data):
    """Width, height and the RGB bytes of an 8-bit RGB or RGBA PNG, as Chromium writes them."""
    width = height = kind = 0
    idat = b""
    for chunk, body in indexed_png.chunks(data):
        if chunk == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6):
                fail("a screenshot that is not 8-bit RGB: depth %d, colour type %d" % (depth, kind))
        elif chunk == b"IDAT":
            idat += body
    step = 3 if kind == 2 else 4
    rows = indexed_png.unfilter(zlib.decompress(idat), height, width * step, step)
    rgb = b"".join(line[x:x + 3] for line in rows for x in range(0, len(line), step))
    return width, height, rgb


class Phone(measure_web.DevTools):
    """A tab with a screen of width x height CSS pixels, a phone's (touch, scale 3) or not."""

    def __init__(self, browser, profile, size, phone=True):
        self.size, self.phone = size, phone
        super().__init__(browser, profile, "about:blank")
        self.prepare_tab()

    def prepare_tab(self):
        self.target = self.call("Target.getTargetInfo", session=True)["targetInfo"]["targetId"]
        width, height = self.size
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                  deviceScaleFactor=PHONE_SCALE if self.phone else 1, mobile=self.phone)
        if self.phone:
            self.call("Emulation.setTouchEmulationEnabled", session=True, enabled=True,
                      maxTouchPoints=5)
        self.call("Network.enable", session=True)

    def open(self, url):
        self.events.clear()
        self.call("Page.navigate", session=True, url=url)

    def close_tab_and_open(self, url):
        """Closes the tab, as a phone closes one in the background, and opens url anew."""
        self.call("Target.closeTarget", targetId=self.target)
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.call("Runtime.enable", session=True)
        self.call("Page.enable", session=True)
        self.prepare_tab()
        self.open(url)

    def evaluate(self, expression, loading=False):
        """The value of expression; None while the page is still loading, when loading."""
        answer = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in answer:
            if loading:
                return None
            fail("the page could not evaluate %s: %s" % (expression, answer["exceptionDetails"]))
        return answer["result"].get("value")

    def wait_for(self, expression, what, timeout=WAIT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression, loading=True)
            if value:
                return value
            time.sleep(0.05)
        fail("waited %d s for %s" % (timeout, what))

    def console(self, pattern, what, timeout=WAIT_S):
        found = self.console_line(pattern, timeout)
        if not found:
            fail("waited %d s for %s; the page's last words:\n  %s"
                 % (timeout, what, "\n  ".join(self.said()[-8:])))
        return found

    def said(self):
        return [" ".join(str(a.get("value", "")) for a in event["params"]["args"])
                for event in self.events if event.get("method") == "Runtime.consoleAPICalled"]

    def ready(self, keys):
        """Waits until the game waits for a key, having read keys keystrokes."""
        return int(self.console(r"^PALVEK ready (\d+) %d$" % keys,
                                "the game to wait for a key after %d keystrokes" % keys).group(1))

    def centre(self, selector):
        box = self.evaluate("(() => { const e = document.querySelector(%s);"
                            " if (!e) return null; const r = e.getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()"
                            % json.dumps(selector))
        if box is None:
            fail("there is no target %s" % selector)
        return {"x": box[0], "y": box[1]}

    def tap(self, *selectors):
        """A finger on each target at once, lifted together."""
        points = [self.centre(selector) for selector in selectors]
        self.call("Input.dispatchTouchEvent", session=True, type="touchStart", touchPoints=points)
        self.call("Input.dispatchTouchEvent", session=True, type="touchEnd", touchPoints=[])

    def click(self, selector):
        point = self.centre(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, button="left",
                      clickCount=1, **point)

    def key(self, key, code, virtual, text=None):
        """A key of the phone's own keyboard, in the focused text field."""
        down = {"key": key, "code": code, "windowsVirtualKeyCode": virtual}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", session=True, type="keyDown", **down)
        down.pop("text", None)
        self.call("Input.dispatchKeyEvent", session=True, type="keyUp", **down)

    def screen_digest(self):
        return self.evaluate("sha256(screenBytes())")

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", session=True, format="png")
        data = base64.b64decode(shot["data"])
        with open(path, "wb") as out:
            out.write(data)
        return png_rgb(data)

    def check_no_errors(self):
        if self.errors():
            fail("the page threw: %s" % self.errors()[0]["params"]["exceptionDetails"])


def target(does):
    """The pad's target whose help says does."""
    return 'button[title="%s"]' % does


def page_url(port, query="ready"):
    return "http://127.0.0.1:%d/index.html?%s" % (port, query)


# ---- the layout

LAYOUT = """(() => {
  const rect = (e) => { const r = e.getBoundingClientRect();
                        return {x: r.x, y: r.y, w: r.width, h: r.height}; };
  const visible = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
  const c = canvas.getBoundingClientRect();
  const inset = 2;
  const points = [[c.left + inset, c.top + inset], [c.right - inset, c.top + inset],
                  [c.left + inset, c.bottom - inset], [c.right - inset, c.bottom - inset],
                  [c.left + c.width / 2, c.top + c.height / 2]];
  return {
    viewport: [innerWidth, innerHeight], ratio: devicePixelRatio,
    canvas: rect(canvas), backing: [canvas.width, canvas.height],
    box: rect(screenBox),
    pageBottom: Math.max(...Array.from(document.getElementById("page").children)
                              .map((e) => e.getBoundingClientRect().bottom)),
    onTop: points.map(([x, y]) => document.elementFromPoint(x, y) === canvas),
    targets: Array.from(document.querySelectorAll(%s)).filter(visible)
                  .map((e) => ({label: e.getAttribute("aria-label"), rect: rect(e)})),
  };
})()""" % json.dumps(TARGETS)

# Canvas pixels in the middle of areas of one colour, where a screenshot must show the same.
SAMPLES = """(() => {
  const context = canvas.getContext("2d");
  const all = context.getImageData(0, 0, canvas.width, canvas.height).data;
  const at = (x, y) => { const i = 4 * (y * canvas.width + x); return [all[i], all[i + 1], all[i + 2]]; };
  const found = [];
  for (let y = 4; y < canvas.height - 4; y += Math.floor(canvas.height / 23)) {
    for (let x = 4; x < canvas.width - 4; x += Math.floor(canvas.width / 31)) {
      const colour = at(x, y);
      let even = true;
      for (let dy = -3; dy <= 3 && even; dy++) {
        for (let dx = -3; dx <= 3 && even; dx++) {
          even = at(x + dx, y + dy).every((v, i) => v === colour[i]);
        }
      }
      if (even) found.push([x, y, colour]);
    }
  }
  return found;
})()"""


def overlap(a, b):
    across = min(a["x"] + a["w"], b["x"] + b["w"]) - max(a["x"], b["x"])
    down = min(a["y"] + a["h"], b["y"] + b["h"]) - max(a["y"], b["y"])
    return across > 0.5 and down > 0.5


def check_picture_size(layout, where):
    """The largest 4:3 picture that fits the room left for it, one canvas pixel a device pixel."""
    ratio = layout["ratio"]
    picture, box = layout["canvas"], layout["box"]
    width, height = picture["w"] * ratio, picture["h"] * ratio
    room_width, room_height = box["w"] * ratio, box["h"] * ratio
    if abs(width * 3 - height * 4) > 4 or width > room_width + 1 or height > room_height + 1:
        fail("%s: the picture is %.1f x %.1f device pixels in a room of %.1f x %.1f, not 4:3 "
             "inside it" % (where, width, height, room_width, room_height))
    if room_width - width > 1.5 and room_height - height > 1.5:
        fail("%s: a picture of %.1f x %.1f leaves room on both sides (%.1f x %.1f)"
             % (where, width, height, room_width, room_height))
    if [round(width), round(height)] != layout["backing"]:
        fail("%s: the canvas holds %s pixels for %.1f x %.1f device pixels: not sharp"
             % (where, layout["backing"], width, height))
    return round(width), round(height)


def check_layout(phone, name, out_dir):
    """The screenshot of the title: the whole picture visible and unchanged, every target inside
    the viewport, none over the picture or over another."""
    layout = phone.evaluate(LAYOUT)
    samples = phone.evaluate(SAMPLES)
    path = os.path.join(out_dir, name + ".png")
    width, height, shot = phone.screenshot(path)
    where = "%s (%s)" % (name, path)
    view_width, view_height = layout["viewport"]
    picture = layout["canvas"]
    if (picture["x"] < -0.5 or picture["y"] < -0.5 or picture["x"] + picture["w"] > view_width + 0.5
            or picture["y"] + picture["h"] > view_height + 0.5 or not all(layout["onTop"])):
        fail("%s: the picture %s is not all in view and on top: %s" % (where, picture, layout["onTop"]))
    ratio = layout["ratio"]
    if len(samples) < 20:
        fail("%s: too few even areas in the picture to compare: %d" % (where, len(samples)))
    for x, y, colour in samples:
        sx = int(picture["x"] * ratio + x + 0.5)
        sy = int(picture["y"] * ratio + y + 0.5)
        seen = shot[3 * (sy * width + sx):3 * (sy * width + sx) + 3]
        if any(abs(a - b) > COLOUR_SLACK for a, b in zip(seen, colour)):
            fail("%s: the picture's pixel (%d, %d) is %s, the screenshot shows %s"
                 % (where, x, y, colour, list(seen)))
    targets = layout["targets"]
    if phone.phone:
        labels = " ".join(t["label"] for t in targets)
        missing = [words for words in GUIDE_WORDS if words not in labels]
        if len(targets) < 24 or missing:
            fail("%s: %d targets, none saying %s" % (where, len(targets), missing))
    for i, one in enumerate(targets):
        box = one["rect"]
        if box["x"] < -0.5 or box["y"] < -0.5 or box["x"] + box["w"] > view_width + 0.5 \
                or box["y"] + box["h"] > view_height + 0.5:
            fail("%s: the target %s at %s is not all in view" % (where, one["label"], box))
        if overlap(box, picture):
            fail("%s: the target %s lies over the picture" % (where, one["label"]))
        for other in targets[i + 1:]:
            if overlap(box, other["rect"]):
                fail("%s: the targets %s and %s overlap" % (where, one["label"], other["label"]))
    size = check_picture_size(layout, where)
    say("%s: the picture is %d x %d device pixels, %d targets around it; %s"
        % (name, size[0], size[1], len(targets), path))
    return layout


# ---- a game by taps

class Taps:
    """Taps a screen's targets once the game waits for them, counting the keystrokes sent."""

    def __init__(self, phone):
        self.phone, self.read = phone, 0

    def wait(self):
        return self.phone.ready(self.read)

    def press(self, *does):
        """One finger on each target at once."""
        self.wait()
        self.phone.tap(*(target(one) for one in does))
        self.read += len(does)

    def double_tap(self, does):
        self.wait()
        self.phone.tap(target(does))
        self.phone.tap(target(does))
        self.read += 2

    def type_name(self):
        """The name through the text field, with a slip mended by Backspace, and ENTER."""
        self.wait()
        self.phone.tap("#typing")
        self.phone.wait_for("document.activeElement === document.getElementById('typing')",
                            "the text field to take the phone's keyboard")
        self.phone.call("Input.insertText", session=True, text=NAME + "x")
        self.read += len(NAME) + 1
        self.wait()
        self.phone.key("Backspace", "Backspace", 8)
        self.read += 1
        self.wait()
        self.phone.key("Enter", "Enter", 13, "\r")
        self.read += 1


def play_by_taps(phone, port, name, out_dir):
    """A whole game by taps: its final screen's digest and its table, as the page reports
    them at the end, and the record shared by its link."""
    phone.open(page_url(port))
    phone.console(r"first picture", "the title")
    taps = Taps(phone)
    taps.wait()
    check_layout(phone, name + "-title", out_dir)
    taps.press("play")
    phone.evaluate("(() => { const buzz = navigator.vibrate ? navigator.vibrate.bind(navigator)"
                   " : () => true; window.buzzes = 0;"
                   " navigator.vibrate = (ms) => { window.buzzes++; return buzz(ms); }; })()")
    taps.press("drop the brick")
    # Two thumbs at once, then a double tap: each a key, and the page neither zooms nor moves.
    taps.press("sound on / off", "troublemaker on / off")
    taps.double_tap("sound on / off")
    taps.wait()
    still = phone.evaluate("[visualViewport.scale, scrollX, scrollY, window.buzzes,"
                           " getSelection().toString()]")
    # One short vibration for each of the five presses since the drop's.
    if still != [1, 0, 0, 5, ""]:
        fail("%s: after two thumbs and a double tap the page's scale, scroll, vibrations and "
             "selection are %s, not [1, 0, 0, 5, '']" % (name, still))
    taps.press("park any brick on the stack")
    taps.press("take the brick from stack slot 1")
    taps.press("drop the brick")
    taps.wait()
    phone.screenshot(os.path.join(out_dir, name + "-game.png"))
    record = phone.evaluate("recordNow()")
    if not all(token in record for token in STACK_TOKENS):
        fail("%s: the stack's keys are not in the game's record:\n%s" % (name, record))
    taps.press("end the game; in the options, back")
    taps.type_name()
    taps.wait()
    phone.screenshot(os.path.join(out_dir, name + "-top-ten.png"))
    taps.press("drop the brick")  # any key leaves the top ten
    taps.press("EXIT? Y quits")
    screen = phone.console(r"^PALVEK screen ([0-9a-f]+)$", "the game's end").group(1)
    table = phone.console(r"^PALVEK table ([0-9a-f]+|none)$", "the table at the end").group(1)
    if not table.startswith(RANK_ONE):
        fail("%s: the game by taps left the table %s, not %s first" % (name, table[:40], NAME))
    phone.wait_for("!document.getElementById('share').hidden", "the share button")
    phone.tap("#share")
    link = phone.console(r"^PALVEK share (\S+)$", "the share link").group(1)
    phone.check_no_errors()
    phone.open(page_url(port))
    kept = phone.console(r"^PALVEK kept PALVEK.TOP ([0-9a-f]*)$", "the table on the next visit")
    if kept.group(1) != table:
        fail("%s: the next visit found the table %s, not %s" % (name, kept.group(1)[:40], table[:40]))
    say("%s: a game by taps puts %s first, and the table is there on the next visit" % (name, NAME))
    return screen, table, link


# ---- the native run of a record

def shared_run(link):
    packed = link.split("#game=", 1)[1]
    packed += "=" * (-len(packed) % 4)
    return json.loads(zlib.decompress(base64.urlsafe_b64decode(packed)))


def native_run(palvek, data, run, scratch, linger_ms=None):
    """The final screen's digest and the table of the native headless run of a kept run."""
    directory = tempfile.mkdtemp(prefix="native-", dir=scratch)
    shutil.copytree(data, directory, dirs_exist_ok=True)
    for name, content in run["files"].items():
        if content is not None:
            with open(os.path.join(directory, name), "wb") as out:
                out.write(base64.b64decode(content))
    with open(os.path.join(directory, "record.keys"), "w", encoding="utf-8") as out:
        out.write(run["record"])
    command = [palvek, "--headless", "--keys", "record.keys", "--screenshot", "screen.png"]
    if linger_ms is not None:
        command += ["--linger", str(linger_ms)]
    if run["letter"]:
        command.append(run["letter"])
    subprocess.run(command, cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    table = os.path.join(directory, "PALVEK.TOP")
    return (web_e2e.screen_digest(os.path.join(directory, "screen.png")),
            open(table, "rb").read().hex() if os.path.exists(table) else "none")


def check_shared_game(phone, link, expected, what):
    phone.open(link)
    screen = phone.console(r"^PALVEK screen ([0-9a-f]+)$", "the shared game's end", PLAYBACK_S)
    table = phone.console(r"^PALVEK table ([0-9a-f]+|none)$", "the shared game's table")
    if (screen.group(1), table.group(1)) != expected:
        fail("%s: the shared game ended on %s with the table %s, the native run on %s with %s"
             % (what, screen.group(1), table.group(1)[:40], expected[0], expected[1][:40]))
    say("%s: the shared link plays the game to the native run's screen and table" % what)


# ---- offline and installable

def cached_files(site):
    """The files the service worker keeps: every file of the build but the worker itself."""
    worker = open(os.path.join(site, "service_worker.js"), encoding="utf-8").read()
    files = json.loads(re.search(r"const FILES = (\[.*?\]);", worker, re.S).group(1))
    built = sorted(set(os.listdir(site)) - {"service_worker.js"})
    if sorted(files) != built:
        fail("the service worker keeps %s, the build holds %s" % (sorted(files), built))
    return files


def page_weight(site):
    return sum(os.path.getsize(os.path.join(site, name))
               for name in cached_files(site) + ["service_worker.js"])


def check_offline(phone, server, link, expected):
    phone.console(r"PALVEK kept for offline use", "the service worker to keep the page")
    # Only the worker's cache may hold the page now, not the browser's own.
    phone.call("Network.clearBrowserCache", session=True)
    errors = phone.call("Page.getInstallabilityErrors", session=True)["installabilityErrors"]
    if errors:
        fail("the page cannot be installed: %s" % errors)
    say("the page can be installed: no installability errors")
    server.stop()
    phone.call("Network.emulateNetworkConditions", session=True, offline=True, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)
    phone.open(page_url(server.port))
    shown = phone.console(r"PALVEK first picture (\d+) ms", "the title without a network")
    phone.ready(0)
    say("offline: the title shows %s ms after the page began loading" % shown.group(1))
    check_shared_game(phone, link, expected, "offline")
    return int(shown.group(1))


# ---- the interrupted game

def kept_run_at(phone, ms):
    """The run the page keeps, once it has kept it as it stood at game-clock time ms."""
    return phone.wait_for("(() => { const run = JSON.parse(localStorage.getItem('palvek:run'));"
                          " return run !== null && run.clock >= %d && run; })()" % ms,
                          "the page to keep the game as it stood at %d ms" % ms)


def check_interrupted_game(browser, port, palvek, data, scratch, out_dir):
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    phone = Phone(browser, profile, PORTRAIT)
    try:
        phone.open(page_url(port))
        taps = Taps(phone)
        for does in ("play", "drop the brick", "drop the brick", "pause"):
            taps.press(does)
        paused_at = taps.wait()
        before = phone.screen_digest()
        kept = kept_run_at(phone, paused_at)
        phone.close_tab_and_open(page_url(port))
        phone.wait_for("!document.getElementById('offer').hidden", "the offer to continue")
        # The closed tab's last words reach the new one's storage in their own time.
        kept_run_at(phone, paused_at)
        phone.tap("#continue")
        stood = int(phone.console(r"^PALVEK continues a game that stood at (\d+) ms$",
                                  "the game to be continued").group(1))
        caught_up = int(phone.console(r"^PALVEK caught up at (\d+) ms$",
                                      "the game to catch up with its record").group(1))
        if not paused_at <= stood <= caught_up <= stood + HAND_OVER_SLACK_MS:
            fail("the game that stood at %d ms (paused at %d ms) was handed over at %d ms"
                 % (stood, paused_at, caught_up))
        if phone.screen_digest() != before:
            fail("the continued game does not stand where it stood: its screen differs")
        phone.screenshot(os.path.join(out_dir, "continued.png"))
        for does in ("drop the brick", "drop the brick", "pause"):  # the first ends the pause
            taps.press(does)
        paused_again_at = taps.wait()
        after = phone.screen_digest()
        run = kept_run_at(phone, paused_again_at)
        if not run["record"].startswith(kept["record"]):
            fail("the continued game's record does not begin with the first visit's")
        unbroken = native_run(palvek, data, run, scratch, linger_ms=1000)[0]
        if after != unbroken:
            fail("the continued game's screen after more keys differs from the game played "
                 "without a break: %s, not %s" % (after, unbroken))
        phone.check_no_errors()
        say("a game closed mid-game continues where it stood and plays on as without a break")
    finally:
        phone.close()


# ---- the picture's size

def check_laptop(browser, port, data, scratch, out_dir):
    """At 1366 x 657 without a touch screen the picture's room is all the page leaves beside
    the bar of the page's controls. (On a phone, the games by taps look at it.)"""
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    phone = Phone(browser, profile, LAPTOP, phone=False)
    try:
        phone.open(page_url(port))
        phone.console(r"first picture", "the title")
        phone.ready(0)
        layout = check_layout(phone, "laptop-%dx%d" % LAPTOP, out_dir)
        box = layout["box"]
        if abs(box["w"] - LAPTOP[0]) > 0.5 or abs(layout["pageBottom"] - LAPTOP[1]) > 1:
            fail("laptop: the picture's room %s leaves part of the page unused (the page ends "
                 "at %.1f)" % (box, layout["pageBottom"]))
        check_guides(phone, data, scratch)
        check_display_choice(phone, port)
        check_refused_link(phone, port)
    finally:
        phone.close()


def check_guides(phone, data, scratch):
    """Download the guide: PALVEK.DOC as the game has it, and PALVEK.txt as it is installed."""
    downloads = tempfile.mkdtemp(prefix="downloads-", dir=scratch)
    phone.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    # The UTF-8 guide is installed compressed, as the documentation is.
    with open(os.path.join(data, "PALVEK.DOC"), "rb") as doc:
        installed = {"PALVEK.DOC": doc.read()}
    with gzip.open(os.path.join(data, "..", "dist", "PALVEK.txt.gz")) as guide:
        installed["PALVEK.txt"] = guide.read()
    for button, name in (("#guide", "PALVEK.DOC"), ("#guide-utf8", "PALVEK.txt")):
        phone.click(button)
        path = os.path.join(downloads, name)
        deadline = time.monotonic() + WAIT_S
        while not (os.path.exists(path) and os.path.getsize(path) > 0):
            if time.monotonic() > deadline:
                fail("%s gave no %s to download" % (button, name))
            time.sleep(0.05)
        with open(path, "rb") as got:
            if got.read() != installed[name]:
                fail("the page's %s is not the build's" % name)
    say("the guide downloads as PALVEK.DOC (code page 437) and as PALVEK.txt (UTF-8)")


# The number of colours each display shows, as the screen's bytes begin "WIDTH HEIGHT COLOURS".
DISPLAY_COLOURS = {"V": 256, "C": 4, "E": 16}


def check_display_choice(phone, port):
    """The display chosen on the page is the game's, on this visit and the next; a letter in
    the address wins."""
    header = "new TextDecoder().decode(screenBytes().slice(0, 16)).split('\\n')[0]"
    for letter in ("C", "E"):
        phone.events.clear()
        phone.evaluate("displayControl.value = %s;"
                       " displayControl.dispatchEvent(new Event('change'))" % json.dumps(letter))
        for visit in ("chosen", "next"):
            if visit == "next":
                phone.open(page_url(port))
            phone.console(r"first picture", "the %s display's title" % letter)
            phone.ready(0)
            colours = int(phone.evaluate(header).split()[2])
            if colours != DISPLAY_COLOURS[letter]:
                fail("display %s, %s visit: the screen has %d colours" % (letter, visit, colours))
    phone.open(page_url(port, "ready&letter=V"))
    phone.console(r"first picture", "the title with letter=V")
    phone.ready(0)
    if int(phone.evaluate(header).split()[2]) != DISPLAY_COLOURS["V"]:
        fail("letter=V in the address did not win over the display chosen on the page")
    say("the display chosen on the page is kept for the next visit; letter= wins")


def link_holding(port, run):
    packed = zlib.compress(json.dumps(run).encode())
    return "http://127.0.0.1:%d/index.html#game=%s" % (
        port, base64.urlsafe_b64encode(packed).decode().rstrip("="))


def check_refused_link(phone, port):
    """A link whose record asks for more than keys (a screenshot, which the page would offer
    as a download) plays no shared game: the player's own starts instead."""
    run = {"letter": None, "files": {"PALVEK.CFG": None, "PALVEK.TOP": None},
           "record": "seed 5\nat 500 shot x.png\nat 900 ext:60\n"}
    phone.open(link_holding(port, run))
    phone.console(r"holds no game that can be played", "the page to refuse the link")
    phone.console(r"first picture", "the player's own game instead")
    say("a link holding more than keys is refused")


def main():
    page, palvek, data, out_dir = (os.path.abspath(path) if path != "none" else path
                                   for path in sys.argv[1:5])
    browser = web_e2e.find_browser()
    if page == "none" or browser is None:
        say("skipped: %s" % ("the page was not built (no emscripten)" if page == "none"
                             else "chromium is not installed"))
        return SKIPPED
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="palvek-phone-", ignore_cleanup_errors=True) as scratch:
        site = os.path.join(scratch, "site")
        shutil.copytree(page, site)
        server = web_e2e.Server(site)
        try:
            check_laptop(browser, server.port, data, scratch, out_dir)
            check_interrupted_game(browser, server.port, palvek, data, scratch, out_dir)
            profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
            phone = Phone(browser, profile, LANDSCAPE)
            try:
                play_by_taps(phone, server.port, "landscape", out_dir)
                phone.check_no_errors()
            finally:
                phone.close()
            profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
            phone = Phone(browser, profile, PORTRAIT)
            try:
                screen, table, link = play_by_taps(phone, server.port, "portrait", out_dir)
                expected = native_run(palvek, data, shared_run(link), scratch)
                if expected != (screen, table):
                    fail("the game by taps ended on %s with %s; its record, run natively, on %s "
                         "with %s" % (screen, table[:40], expected[0], expected[1][:40]))
                check_shared_game(phone, link, expected, "online")
                shown = check_offline(phone, server, link, expected)
                phone.check_no_errors()
            finally:
                phone.close()
            say("figures: the page weighs %d bytes with its service worker; offline, the title "
                "showed %d ms after the page began loading" % (page_weight(site), shown))
        finally:
            server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
