#!/usr/bin/env python3
"""A gamepad in the page, end to end: headless Chromium is given a scripted gamepad before the
page loads (support/fake_gamepad.js, through DevTools' Page.addScriptToEvaluateOnNewDocument),
and a whole run is played by its buttons alone, with the window's default table: the title,
the options, help, a game with the stack used, the pause, the gamepad disconnected with a
shoulder button held and connected again, a name typed with the letter picker, the top ten and
the question. Each screen's buttons are pressed once the page's ready log says the game waits
for them. The keystrokes are read back from a --record file in the page's memory, the name and
the speed from the game's files; the picker must show on the canvas and never in the game's
screen, and the landing must ask the gamepad to rumble.

usage: web_controller.py PAGE_DIR
Exit code 77 (skipped) when the page was not built (PAGE_DIR "none") or Chromium is missing."""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
sys.path.insert(0, HERE)
import measure_web  # noqa: E402  (the DevTools driver)
from web_e2e import Server, find_browser  # noqa: E402

SKIPPED = 77
WAIT_S = 60
# The standard gamepad's buttons.
A, B, X, Y, LB, RB, LT, RT, BACK, START = range(10)
UP, DOWN, LEFT, RIGHT = range(12, 16)
# The run's command line: the page's own, with a record of the keystrokes.
ARGUMENTS = ["--dir", "/palvek", "--record", "/palvek/keys.rec", "--ready-log", "/dev/ready", "V"]
# Every keystroke the buttons below type, by the default table and the game's rules.
WANT = ("ext:61 chr:43 chr:43 chr:45 ext:61 ext:59 chr:32 ext:60 ext:82 chr:49 chr:32 chr:112 "
        "chr:32 chr:32 chr:27 chr:74 chr:148 chr:13 chr:32 chr:89").split()
CURSOR = (0xF0, 0xC0, 0x20)  # the picker's cursor


def fail(message):
    print("web_controller: " + message, file=sys.stderr)
    sys.exit(1)


class Page:
    def __init__(self, browser, port, profile):
        self.tools = measure_web.DevTools(browser, profile, "about:blank")
        pad = open(os.path.join(HERE, "support", "fake_gamepad.js")).read()
        # The page's script sets window.Module; the command line goes with it.
        arguments = """
(() => {
  let kept;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get() { return kept; },
    set(module) { module.palvekArguments = %s; kept = module; },
  });
})();""" % repr(ARGUMENTS).replace("'", '"')
        self.tools.call("Page.addScriptToEvaluateOnNewDocument", session=True,
                        source=pad + arguments)
        self.tools.call("Page.navigate", session=True,
                        url="http://127.0.0.1:%d/index.html?ready" % port)

    def evaluate(self, expression):
        result = self.tools.call("Runtime.evaluate", session=True, expression=expression,
                                 returnByValue=True)
        if "exceptionDetails" in result:
            fail("%s threw: %s" % (expression, result["exceptionDetails"]))
        return result.get("result", {}).get("value")

    def await_ready(self, keys):
        if not self.tools.console_line(r"^PALVEK ready \d+ %d$" % keys, WAIT_S):
            fail("the page never waited for a key having read %d keystrokes" % keys)

    def tap(self, *buttons, ready=None):
        self.evaluate("palvekTestPad.tap(%s)" % ", ".join(map(str, buttons)))
        if ready is not None:
            self.await_ready(ready)

    def looked(self):
        """Waits until the page has seen every state of the gamepad queued so far."""
        self.await_true("palvekTestPad.pending() === 0", "the page stopped looking at the gamepad")

    def await_true(self, expression, what):
        for _ in range(WAIT_S * 20):
            if self.evaluate(expression):
                return
            self.tools.call("Runtime.evaluate", session=True,
                            expression="new Promise((done) => setTimeout(done, 50))",
                            awaitPromise=True)
        fail(what)

    CURSOR_SHOWN = """(() => {
            const d = canvas.getContext("2d").getImageData(0, 0, canvas.width,
                                                           canvas.height).data;
            for (let i = 0; i < d.length; i += 4) {
              if (d[i] === %d && d[i + 1] === %d && d[i + 2] === %d) return true;
            }
            return false;
          })()""" % CURSOR

    def game_screen(self):
        return self.evaluate("Array.from(screenBytes()).join()")

    def file(self, path):
        return self.evaluate("Array.from(FS.readFile(%r))" % path)


def play(page):
    page.await_ready(0)
    page.evaluate("palvekTestPad.connect()")
    page.tap(LB, Y, ready=1)  # F3: options
    page.tap(LB, RIGHT)
    page.tap(LB, RIGHT)
    page.tap(LB, LEFT)
    page.tap(LB, Y, ready=5)  # + + - and F3: saved
    page.tap(LB, X, ready=6)  # F1: help
    page.tap(A, ready=7)
    page.tap(LB, A, ready=8)  # F2: play
    page.tap(X, ready=9)  # Insert: parked
    page.tap(LEFT, ready=10)  # 1: slot 1 on the carrier
    page.tap(A, ready=11)  # SPACE: dropped
    page.tap(START, ready=12)  # p: pause
    page.tap(A, ready=13)
    # Disconnected with LB held: connected again, A drops.
    page.evaluate("palvekTestPad.press(%d)" % LB)
    page.looked()
    page.evaluate("palvekTestPad.disconnect(); palvekTestPad.connect()")
    page.tap(A, ready=14)
    page.tap(LB, B, ready=15)  # ESC: the name is asked
    before = page.game_screen()
    page.tap(BACK)
    page.await_true(Page.CURSOR_SHOWN, "the canvas shows no picker")
    if page.game_screen() != before:
        fail("the picker went into the game's screen")
    for _ in range(9):
        page.tap(RIGHT)
    page.tap(A, ready=16)  # J
    for move in [DOWN] * 4 + [LEFT] * 5:
        page.tap(move)
    page.tap(A, ready=17)  # ö
    page.tap(START, ready=18)  # ENTER: the top ten
    page.await_true("!" + Page.CURSOR_SHOWN, "the picker stayed on the canvas after the name")
    page.tap(A, ready=19)
    page.tap(RB, A)  # Y: the run ends
    page.await_true("statusText.textContent.startsWith('The game has ended')",
                    "the run did not end with Y")


def main():
    page_dir = sys.argv[1]
    browser = find_browser()
    if page_dir == "none" or browser is None:
        print("web_controller: skipped, %s" % ("no page was built" if page_dir == "none"
                                                else "Chromium is not installed"))
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="palvek-pad-", ignore_cleanup_errors=True) as scratch:
        server = Server(page_dir)
        page = Page(browser, server.port, os.path.join(scratch, "profile"))
        try:
            play(page)
            record = bytes(page.file("/palvek/keys.rec")).decode()
            typed = [line.split()[2] for line in record.splitlines() if line.startswith("at ")]
            if typed != WANT:
                fail("the buttons typed %s, not %s" % (" ".join(typed), " ".join(WANT)))
            if page.file("/palvek/PALVEK.CFG")[:2] != [149, 0]:
                fail("the speed saved is not 150 + 2 - 1")
            if page.file("/palvek/PALVEK.TOP")[:3] != [2, ord("J"), 0x94]:
                fail("the table does not begin with Jö")
            if not page.evaluate("palvekTestPad.rumbles.length > 0"):
                fail("the landing was not felt")
            if page.tools.errors():
                fail("the page threw: %s" % page.tools.errors()[0]["params"]["exceptionDetails"])
        finally:
            page.tools.close()
            server.stop()
    print("web_controller: a whole run played in the page by a gamepad alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
