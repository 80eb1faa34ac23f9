"""Debian's Chromium, headless with its software GL, driven over the DevTools protocol.

The protocol runs over a pipe (--remote-debugging-pipe: JSON messages ended by a NUL byte, the
browser reads fd 3 and writes fd 4), so nothing but the standard library is needed and no port
is opened. The page is served by a local HTTP server on 127.0.0.1 (serve()).
"""

import base64
import functools
import http.server
import json
import os
import select
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = os.environ.get("FOURCORNERS_CHROMIUM", "/usr/bin/chromium")


class BrowserError(RuntimeError):
    pass


class _Handler(http.server.SimpleHTTPRequestHandler):
    """The site folder at /, and each extra folder at its prefix ("/tests/": the console
    scripts)."""

    folders = {}

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, folder in self.folders.items():
            if clean.startswith(prefix):
                rel = os.path.normpath(clean[len(prefix):])
                if rel.startswith(".."):
                    return os.path.join(folder, "missing")
                return os.path.join(folder, rel)
        return super().translate_path(path)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(site_dir, folders):
    """Serves the site, and `folders` ({"/prefix/": dir}) beside it, on 127.0.0.1 at a free
    port; returns (server, base address)."""
    handler = functools.partial(_Handler, directory=site_dir)
    _Handler.folders = dict(folders)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


class Browser:
    """One headless Chromium with a profile of its own (kept across reloads of its page)."""

    def __init__(self, width=1280, height=720):
        self.profile = tempfile.mkdtemp(prefix="fc-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        args = [CHROMIUM, "--headless=new", "--remote-debugging-pipe",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--window-size=%d,%d" % (width, height), "--hide-scrollbars", "--mute-audio",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--autoplay-policy=no-user-gesture-required", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox refuses to run as root
        def fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)
        self._proc = subprocess.Popen(args, preexec_fn=fds, close_fds=False,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.console = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        self.page("Page.enable")
        self.page("Runtime.enable")
        self.set_viewport(width, height)

    # --- the protocol ---
    def _send(self, message):
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")

    def _receive(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._from_browser], [], [], left)[0]:
                raise BrowserError("no answer from the browser within %.0f s" % timeout)
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise BrowserError("the browser closed its pipe")
            self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, session=None, timeout=60, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self._send(message)
        while True:
            answer = self._receive(timeout)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise BrowserError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self._event(answer)

    def _event(self, event):
        self.events.append(event)
        if event.get("method") == "Runtime.consoleAPICalled":
            args = event["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", "")) for a in args))
        elif event.get("method") == "Runtime.exceptionThrown":
            details = event["params"]["exceptionDetails"]
            self.console.append("uncaught: " + details.get("exception", {}).get(
                "description", details.get("text", "")))

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def pump(self, seconds):
        """Lets events arrive for a while."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                self._event(self._receive(max(0.01, end - time.monotonic())))
            except BrowserError as e:
                if "no answer" not in str(e):
                    raise

    # --- the page ---
    def set_viewport(self, width, height, scale=1, mobile=False):
        """The page's size in CSS pixels, its device pixel ratio, and whether it is a phone
        (touch events, landscape)."""
        params = dict(width=width, height=height, deviceScaleFactor=scale, mobile=mobile)
        if mobile:
            params["screenOrientation"] = {"type": "landscapePrimary", "angle": 90}
        self.page("Emulation.setDeviceMetricsOverride", **params)
        self.page("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, address, timeout=60):
        """Navigates and waits for the page's load event."""
        self.console.clear()
        self.events.clear()
        self.page("Page.navigate", url=address)
        end = time.monotonic() + timeout
        while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
            if time.monotonic() > end:
                raise BrowserError("%s did not load within %d s" % (address, timeout))
            self.pump(0.05)

    def wait_for(self, expression, timeout=120, what=None):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        end = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > end:
                raise BrowserError("timed out after %d s waiting for %s; the page's console:\n%s"
                                   % (timeout, what or expression, "\n".join(self.console[-40:])))
            self.pump(0.1)

    def screenshot_png(self):
        return base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (BrowserError, OSError):
            pass
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
