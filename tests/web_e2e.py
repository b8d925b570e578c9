#!/usr/bin/env python3
"""The browser build end to end: serves the page the build made on 127.0.0.1, plays a key
script in headless Chromium in each of the three set-ups, and checks that the final screen,
the sound log and the top-ten table are those of the native headless run of the same script.
Then the same script is played as a recorded game in real time, and a game is typed on the
page's keyboard through Chromium's DevTools protocol, umlaut included, each screen's keys once
the page's ready log says the game waits for them; the table each leaves must be there on the
next visit, as must the volume the page's control was moved to, and the name of a player who
answered N and closed the tab.

usage: web_e2e.py PAGE_DIR PALVEK DATA_DIR SCRIPT
Exit code 77 (skipped) when the page was not built (PAGE_DIR "none": no emscripten) or Chromium
is missing."""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import indexed_png  # noqa: E402  (the game's screenshots)
import measure_web  # noqa: E402  (the DevTools driver)

SKIPPED = 77
LETTERS = ["V", "C", "E"]
# The page runs a key script without waiting; this much virtual time is plenty for it.
VIRTUAL_TIME_MS = 60000
BROWSER_TIMEOUT_S = 180
# How long a page on a loaded machine may take to show a screen or to take in a key.
WAIT_S = 60
# The script enters the name Jürgen: its length, then its code-page-437 bytes, rank 1.
RANK_ONE = "06" + "4a817267656e"
REPORT = re.compile(r'"PALVEK (exit|screen|sound-log|table) ([^"]*)"')
# The name typed before the tab is closed, and the table's rank 1 it must make.
CLOSED_TAB_NAME = "ANNA"
CLOSED_TAB_RANK_ONE = "04" + CLOSED_TAB_NAME.encode().hex()
KEPT_TABLE = re.compile(r'"PALVEK kept PALVEK.TOP ([0-9a-f]*)"')


def fail(message):
    print("web_e2e: " + message, file=sys.stderr)
    sys.exit(1)


def find_browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def screen_digest(path):
    """The digest the page prints of its screen, of the native screenshot at path:
    "WIDTH HEIGHT COLOURS\\n", the palette, the pixels."""
    width, height, palette, rows = indexed_png.read_png(path)
    header = ("%d %d %d\n" % (width, height, len(palette))).encode()
    colours = bytes(c for colour in palette for c in colour)
    return hashlib.sha256(header + colours + b"".join(rows)).hexdigest()


def native_run(palvek, data, script, letter, scratch):
    run = os.path.join(scratch, "native-" + letter)
    shutil.copytree(data, run)
    done = subprocess.run([palvek, "--headless", "--keys", script, "--sound-log", "sound.log",
                           "--screenshot", "screen.png", letter], cwd=run,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    table = os.path.join(run, "PALVEK.TOP")
    return {
        "exit": str(done.returncode),
        "screen": screen_digest(os.path.join(run, "screen.png")),
        "sound-log": hashlib.sha256(open(os.path.join(run, "sound.log"), "rb").read()).hexdigest(),
        "table": open(table, "rb").read().hex() if os.path.exists(table) else "none",
    }


class Server:
    """python3 -m http.server on a free port of 127.0.0.1, ended by its process id."""

    def __init__(self, directory):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"],
            cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"port (\d+)", line)
        if not found:
            self.stop()
            fail("the web server did not start: " + line)
        self.port = int(found.group(1))

    def stop(self):
        self.process.kill()
        self.process.wait()


def browser_visit(browser, port, query, profile, virtual_ms=VIRTUAL_TIME_MS):
    """What Chromium said on the console while it showed index.html?QUERY."""
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
               "--virtual-time-budget=%d" % virtual_ms, "--dump-dom",
               "http://127.0.0.1:%d/index.html?%s" % (port, query)]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    try:
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True, timeout=BROWSER_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        fail("Chromium did not finish index.html?%s within %d s" % (query, BROWSER_TIMEOUT_S))
    return done.stderr


def browser_run(browser, port, letter, scratch):
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    said = browser_visit(browser, port, "keys=game.keys&letter=" + letter, profile)
    report = dict(REPORT.findall(said))
    if len(report) != 4:
        fail("the page reported %s for %s; Chromium said:\n%s" % (report, letter, said[-4000:]))
    return report


def kept_table(browser, port, scratch):
    """The table a recorded game played in real time leaves for the next visit. Under virtual
    time the game's real-time waits pass as fast as the page can run."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    browser_visit(browser, port, "play=game.keys&letter=V", profile)
    said = browser_visit(browser, port, "letter=V", profile, virtual_ms=3000)
    kept = KEPT_TABLE.findall(said)
    if len(kept) != 1:
        fail("the next visit found no top-ten table; Chromium said:\n%s" % said[-4000:])
    return kept[0]


def typed_table(browser, port, scratch):
    """The table of a game typed in real time on the page's keyboard, as a German keyboard
    sends the keys, seen on the next visit."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    page = "http://127.0.0.1:%d/index.html?letter=V" % port
    tools = measure_web.DevTools(browser, profile, page + "&ready")
    try:
        def await_ready(keys):
            if not tools.console_line(r"^PALVEK ready \d+ %d$" % keys, WAIT_S):
                fail("the page never waited for a key having read %d keystrokes" % keys)

        name = [("J", "KeyJ"), ("ü", "BracketLeft"), ("r", "KeyR"), ("g", "KeyG"),
                ("e", "KeyE"), ("n", "KeyN")]
        # The keys of each screen: the title, play, the name entry (the name, then ENTER), the
        # top ten and the question.
        screens = [["F2"], ["SPACE"], ["ESC"], [measure_web.character_key(c, code)
                                                for c, code in name],
                   ["ENTER"], ["SPACE"], [measure_web.character_key("y", "KeyZ")]]
        read = 0
        for keys in screens:
            await_ready(read)
            for key in keys:
                tools.press(key)
            read += len(keys)
        if not stored_table_starts(tools, RANK_ONE):
            fail("the page did not store a table with Jürgen first")
        tools.events.clear()
        tools.call("Page.navigate", session=True, url=page)
        kept = tools.console_line(r"kept PALVEK.TOP ([0-9a-f]*)", WAIT_S)
        if tools.errors():
            fail("the page threw: %s" % tools.errors()[0]["params"]["exceptionDetails"])
        return kept.group(1) if kept else "none"
    finally:
        tools.close()


def closed_tab_table(browser, port, scratch):
    """The table of a game whose player entered a name, answered N and closed the tab, seen on
    the next visit: a closed tab gives no later chance, so the page must save the completed
    entry when it is hidden or left."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    page = "http://127.0.0.1:%d/index.html?letter=V&ready" % port
    tools = measure_web.DevTools(browser, profile, page)
    try:
        name = [measure_web.character_key(c, "Key" + c) for c in CLOSED_TAB_NAME]
        # The title, play, the name entry, the top ten, the question; then the new game plays.
        screens = [["F2"], ["SPACE"], ["ESC"], name + ["ENTER"], ["SPACE"],
                   [measure_web.character_key("n", "KeyN")], []]
        read = 0
        for keys in screens:
            if not tools.console_line(r"^PALVEK ready \d+ %d$" % read, WAIT_S):
                fail("the page never waited for a key having read %d keystrokes" % read)
            for key in keys:
                tools.press(key)
            read += len(keys)
        # Closed as a player closes it: the page is hidden, then left.
        tools.call("Page.close", session=True)
        tools.events.clear()
        tools.session = tools.call("Target.attachToTarget", flatten=True, targetId=tools.call(
            "Target.createTarget", url="about:blank")["targetId"])["sessionId"]
        tools.call("Runtime.enable", session=True)
        tools.call("Page.enable", session=True)
        tools.call("Page.navigate", session=True, url=page)
        kept = tools.console_line(r"kept PALVEK.TOP ([0-9a-f]*)", WAIT_S)
        return kept.group(1) if kept else "none"
    finally:
        tools.close()


def stored_table_starts(tools, prefix):
    """Waits for the page to keep a top-ten table that starts with the bytes given in hex."""
    expression = ("(() => { const t = localStorage.getItem('palvek:PALVEK.TOP');"
                  " return t === null ? '' : Array.from(atob(t), (c) => c.charCodeAt(0)"
                  ".toString(16).padStart(2, '0')).join(''); })()")
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        answer = tools.call("Runtime.evaluate", session=True, expression=expression,
                            returnByValue=True)
        if answer["result"].get("value", "").startswith(prefix):
            return True
        time.sleep(0.05)
    return False


def kept_volume(browser, port, scratch):
    """The page's volume control: the game's starting volume on the first visit, the volume a
    player moved it to on the next; the speaker follows it. What it says, or None."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    page = "http://127.0.0.1:%d/index.html?letter=V" % port
    tools = measure_web.DevTools(browser, profile, page)

    def evaluate(expression):
        return tools.call("Runtime.evaluate", session=True, expression=expression)["result"].get(
            "value")

    shown = 'document.getElementById("volume").value + " " + Module._palvek_volume()'
    try:
        if not tools.console_line(r"first picture", 30):
            return "the page showed no title"
        if evaluate(shown) != "70 70":
            return "the first visit's volume control and speaker show %s, not 70" % evaluate(shown)
        evaluate('const v = document.getElementById("volume"); v.value = 30;'
                 'v.dispatchEvent(new Event("input")); 0')
        if evaluate(shown) != "30 30":
            return "moved to 30, the volume control and speaker show %s" % evaluate(shown)
        tools.events.clear()
        tools.call("Page.navigate", session=True, url=page)
        if not tools.console_line(r"first picture", 30):
            return "the next visit showed no title"
        if evaluate(shown) != "30 30":
            return "the next visit's volume control and speaker show %s, not 30" % evaluate(shown)
        return None
    finally:
        tools.close()


def main():
    page, palvek, data, script = sys.argv[1:5]
    if page == "none":
        print("web_e2e: skipped, the build made no page (emscripten is not installed, or "
              "PALVEK_WEB_PAGE is off; tools/packages.sh lists what it needs)")
        return SKIPPED
    browser = find_browser()
    if browser is None:
        print("web_e2e: skipped, chromium is not installed (tools/packages.sh lists it)")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="palvek-web-", ignore_cleanup_errors=True) as scratch:
        site = os.path.join(scratch, "site")
        shutil.copytree(page, site)
        shutil.copy(script, os.path.join(site, "game.keys"))
        server = Server(site)
        tables = {}
        try:
            for letter in LETTERS:
                expected = native_run(palvek, data, script, letter, scratch)
                if not expected["table"].startswith(RANK_ONE):
                    fail("the native %s run did not put Jürgen first: %s"
                         % (letter, expected["table"][:40]))
                seen = browser_run(browser, server.port, letter, scratch)
                for what in ("exit", "screen", "sound-log", "table"):
                    if seen[what] != expected[what]:
                        fail("%s in set-up %s: the page gave %s, the native run %s"
                             % (what, letter, seen[what], expected[what]))
                print("web_e2e: set-up %s plays the same in the page as natively" % letter)
                tables[letter] = expected["table"]
            if kept_table(browser, server.port, scratch) != tables["V"]:
                fail("the table of a game played in the page was not there on the next visit")
            print("web_e2e: the table of a game played in the page is there on the next visit")
            typed = typed_table(browser, server.port, scratch)
            if not typed.startswith(RANK_ONE):
                fail("a game typed in the page left the table %s, not Jürgen first" % typed[:40])
            print("web_e2e: a game typed on the page's keyboard puts Jürgen first")
            closed = closed_tab_table(browser, server.port, scratch)
            if not closed.startswith(CLOSED_TAB_RANK_ONE):
                fail("a name entered before the tab was closed is not in the next visit's "
                     "table %s" % closed[:40])
            print("web_e2e: a name entered, N answered and the tab closed is there on the "
                  "next visit")
            wrong = kept_volume(browser, server.port, scratch)
            if wrong:
                fail(wrong)
            print("web_e2e: the page's volume starts at 70 and is kept for the next visit")
        finally:
            server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
