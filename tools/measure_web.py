#!/usr/bin/python3
"""The page in a real-time headless Chromium, driven through its DevTools protocol: the sizes
of its files, how long until the title shows, how much processor the browser uses while the
title waits, pictures of the canvas at the title, after F2 and after SPACE, and how long the
benchmarks' 500-brick game (bench/game500.keys) takes headless in the page. Beside each its
floor, measured in the same browser: a page that only fetches the game's files and compiles
its WebAssembly, and a blank page and a bare 16 ms timer loop left waiting.

usage: tools/measure_web.py [WEB_DIR [OUT_DIR]]   (default build-web/web, /tmp/palvek-web)"""

import base64
import fcntl
import gzip
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 10
GAME_RUNS = 5
GAME_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench",
                           "game500.keys")
# The floors, pages of their own beside the game's.
FLOOR_PAGES = {
    "floor.html": """<!doctype html><script>
Promise.all([fetch("palvek.data").then((r) => r.arrayBuffer()),
             WebAssembly.compileStreaming(fetch("palvek.wasm"))])
  .then(() => console.log("floor ready " + Math.round(performance.now()) + " ms"));
</script>""",
    "blank.html": "<!doctype html><title>blank</title>",
    "timer.html": "<!doctype html><script>setInterval(() => {}, 16);</script>",
}
WINDOW = "1024,820"
SHIFT = 8  # the protocol's modifier bit
# The keys as a browser's keyboard sends them.
KEYS = {
    "F2": {"key": "F2", "code": "F2", "windowsVirtualKeyCode": 113},
    "SPACE": {"key": " ", "code": "Space", "windowsVirtualKeyCode": 32, "text": " "},
    "ESC": {"key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27},
    "ENTER": {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13, "text": "\r"},
}


def character_key(character, code):
    """A key that types character, as the layout in use puts it on the key at code."""
    key = {"key": character, "code": code, "text": character}
    if character.isupper():
        key["modifiers"] = SHIFT
    return key


class DevTools:
    """The browser's DevTools protocol over the pipe of --remote-debugging-pipe."""

    def __init__(self, browser, profile, url):
        # The browser reads the protocol from its descriptor 3 and writes to its descriptor 4.
        reads, self.to_browser = os.pipe()
        self.from_browser, writes = os.pipe()
        # Above the descriptors the child is given, so that placing one cannot overwrite the other.
        low = (reads, writes)
        reads, writes = (fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in low)
        for fd in low:
            os.close(fd)

        def place_pipes():
            os.dup2(reads, 3)
            os.dup2(writes, 4)

        command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + profile, "--window-size=" + WINDOW,
                   "--autoplay-policy=no-user-gesture-required", "--remote-debugging-pipe",
                   "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(command, close_fds=False, preexec_fn=place_pipes,
                                        start_new_session=True, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(reads)
        os.close(writes)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.call("Runtime.enable", session=True)
        self.call("Page.enable", session=True)
        self.navigate(url)

    def navigate(self, url):
        """Opens url in the page, forgetting the messages of the last."""
        self.events = []
        self.call("Page.navigate", session=True, url=url)

    def send(self, method, session, params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its DevTools pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        wanted = self.send(method, session, params)
        while True:
            message = self.receive()
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def console_line(self, pattern, timeout):
        """The first console message matching pattern, waiting up to timeout seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for event in self.events:
                if event.get("method") == "Runtime.consoleAPICalled":
                    text = " ".join(str(a.get("value", "")) for a in event["params"]["args"])
                    found = re.search(pattern, text)
                    if found:
                        return found
            try:
                self.call("Runtime.evaluate", session=True, expression="0")
            except RuntimeError as error:
                # A page that goes elsewhere (a display chosen, a reload) ends the evaluation
                # under way; the line looked for may well come from the next page.
                if "navigated or closed" not in str(error):
                    raise
            time.sleep(0.05)
        return None

    def errors(self):
        return [e for e in self.events if e.get("method") == "Runtime.exceptionThrown"]

    def press(self, name_or_key):
        key = KEYS[name_or_key] if isinstance(name_or_key, str) else name_or_key
        self.call("Input.dispatchKeyEvent", session=True, type="keyDown", **key)
        up = {k: v for k, v in key.items() if k != "text"}
        self.call("Input.dispatchKeyEvent", session=True, type="keyUp", **up)

    def picture(self, path):
        shot = self.call("Page.captureScreenshot", session=True, format="png")
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def processor_seconds(self):
        """Processor time of every process of the browser so far."""
        ticks = 0
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[3]) == self.process.pid:  # the process group
                ticks += int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")

    def close(self):
        # The browser's helper processes are in its own process group, which ends with it.
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()


def sizes(web):
    """The page's files, each as it is and gzip-compressed."""
    lines = []
    for name in sorted(os.listdir(web)):
        if name.endswith((".wasm", ".js", ".data", ".html")):
            data = open(os.path.join(web, name), "rb").read()
            lines.append("%s %d KB (%d KB gzip)" % (name, round(len(data) / 1024),
                                                    round(len(gzip.compress(data, 9)) / 1024)))
    return ", ".join(lines)


def waiting_share(tools):
    """The share of one core all the browser's processes use over IDLE_SECONDS."""
    before = tools.processor_seconds()
    time.sleep(IDLE_SECONDS)
    return 100 * (tools.processor_seconds() - before) / IDLE_SECONDS


def median(values):
    return sorted(values)[len(values) // 2]


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "build-web/web"
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/palvek-web"
    os.makedirs(out, exist_ok=True)
    print("%s, load %s on %d cores" % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
                                      " ".join(open("/proc/loadavg").read().split()[:3]),
                                      os.cpu_count()))
    print("files: " + sizes(source))
    # The page's directory with the floors' pages and the benchmarks' script beside it.
    web = tempfile.mkdtemp(prefix="palvek-web-")
    shutil.copytree(source, web, dirs_exist_ok=True)
    shutil.copy(GAME_SCRIPT, web)
    for name, text in FLOOR_PAGES.items():
        with open(os.path.join(web, name), "w") as page:
            page.write(text)
    browser = shutil.which("chromium") or shutil.which("google-chrome")
    server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind",
                               "127.0.0.1"], cwd=web, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    port = int(re.search(r"port (\d+)", server.stdout.readline()).group(1))
    site = "http://127.0.0.1:%d/" % port
    profile = tempfile.mkdtemp(prefix="palvek-profile-")
    tools = None
    try:
        tools = DevTools(browser, profile, site + "floor.html")
        floor = tools.console_line(r"floor ready (\d+) ms", 30)
        tools.navigate(site + "index.html")
        first = tools.console_line(r"first picture (\d+) ms", 30)
        if not first or not floor:
            print("the title never showed" if floor else "the floor page never loaded")
            return 1
        print("start-up: the title showed %s ms after the page began loading (the game's files"
              " fetched and compiled: %s ms)" % (first.group(1), floor.group(1)))
        time.sleep(1)
        tools.picture(os.path.join(out, "title.png"))
        title = waiting_share(tools)
        tools.press("F2")
        time.sleep(1.5)
        tools.picture(os.path.join(out, "game.png"))
        tools.press("SPACE")
        time.sleep(1.5)
        tools.picture(os.path.join(out, "dropped.png"))
        print("pictures: %s/title.png, game.png (after F2), dropped.png (after SPACE)" % out)
        errors = [e["params"]["exceptionDetails"].get("text") for e in tools.errors()]
        shares = []
        for name in ("blank.html", "timer.html"):
            tools.navigate(site + name)
            time.sleep(1)
            shares.append(waiting_share(tools))
        print("waiting title: %.1f %% of one core (all browser processes, %d s; a blank page"
              " %.1f %%, a bare 16 ms timer loop %.1f %%)" % (title, IDLE_SECONDS, *shares))
        took = []
        for _ in range(GAME_RUNS):
            tools.navigate(site + "index.html?keys=game500.keys&letter=V")
            found = tools.console_line(r"took (\d+) ms to play the script", 120)
            if not found:
                print("the benchmarks' game never ended in the page")
                return 1
            took.append(int(found.group(1)))
            code = tools.console_line(r"PALVEK exit (-?\d+)", 10)
            if not code or code.group(1) != "0":
                print("the benchmarks' game ended in the page with %s"
                      % (code.group(1) if code else "no exit code"))
                return 1
            errors += [e["params"]["exceptionDetails"].get("text") for e in tools.errors()]
        print("the 500-brick game headless in the page (V): %d ms median, %d ms best of %d"
              % (median(took), min(took), GAME_RUNS))
        for error in errors:
            print("page error: %s" % error)
        return 1 if errors else 0
    finally:
        if tools:
            tools.close()
        server.kill()
        server.wait()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(web, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
