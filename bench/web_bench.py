"""The browser build's figures, in Debian's headless Chromium with its software GL (the same
driver the browser tests use). Prints figures, asserts nothing.

    /usr/bin/python3 bench/web_bench.py SITE_DIR [--runs N]

- download size of what the page fetches (the wasm, the data package, the scripts): raw and
  gzip -9, as a server compressing its answers would send them;
- time from navigation to the first drawn frame (performance.now() at the end of the first
  frame, whose origin is the navigation's start), for the main menu and the driving screen;
- the driving screen's frames (bench/driving_screen.fcs, as the desktop's bench/run.sh runs
  it, at 1280x720): 60 warm-up frames, then 600 measured. "own time" is the frame's work on
  the page's thread (the game, and the GL calls handed to the browser's GPU process);
  "spacing" is the time between animation frames, which is at least the display's 16.7 ms and
  grows when the software rasteriser in the GPU process cannot keep up.
"""

import gzip
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "web"))
import browser  # noqa: E402

WARMUP, MEASURED = 60, 600


def sizes(site):
    print("download size (raw / gzip -9):")
    total_raw = total_gz = 0
    for name in ("fourcorners.wasm", "fourcorners.data", "fourcorners.js", "web_page.js",
                 "index.html"):
        data = open(os.path.join(site, name), "rb").read()
        gz = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gz += gz
        print("  %-18s %9.1f KiB / %8.1f KiB" % (name, len(data) / 1024, gz / 1024))
    print("  %-18s %9.1f KiB / %8.1f KiB" % ("all", total_raw / 1024, total_gz / 1024))


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def first_frame(base, query):
    with browser.Browser(1280, 720) as b:
        b.open(base + "index.html" + query)
        return b.wait_for("window.Module && Module.fcFirstFrameMs", timeout=120)


def driving(base):
    with browser.Browser(1280, 720) as b:
        b.open(base + "index.html?script=bench-scripts/web_driving.fcs&console=off")
        b.wait_for("document.body.dataset.exitStatus !== undefined", timeout=600,
                   what="the driving benchmark")
        status = int(b.evaluate("document.body.dataset.exitStatus"))
        if status != 0:
            raise SystemExit("the driving script failed:\n" + b.evaluate("fcResult.output"))
        own = b.evaluate("Module.fcFrameMs.slice(-%d)" % MEASURED)
        ends = b.evaluate("Module.fcFrameEnds.slice(-%d)" % (MEASURED + 1))
        renderer = [line for line in b.evaluate("fcResult.output").splitlines()
                    if line.startswith("[info] Window:")]
    spacing = [b2 - a for a, b2 in zip(ends, ends[1:])]
    return own, spacing, renderer


def main():
    args = sys.argv[1:]
    if not args or not os.path.isfile(os.path.join(args[0], "fourcorners.wasm")):
        raise SystemExit("usage: web_bench.py SITE_DIR [--runs N] (scripts/web.sh --build-only)")
    site = os.path.abspath(args[0])
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 3
    scripts = tempfile.mkdtemp(prefix="fc-bench-")
    with open(os.path.join(HERE, "driving_screen.fcs")) as f, \
            open(os.path.join(scripts, "web_driving.fcs"), "w") as out:
        out.write(f.read() + "\nframes %d\n" % (WARMUP + MEASURED))
    server, base = browser.serve(site, {"/bench-scripts/": scripts})
    sizes(site)
    menu = [first_frame(base, "") for _ in range(runs)]
    level = [first_frame(base, "?scene=levlscene") for _ in range(runs)]
    print("navigation to the first drawn frame, median of %d: main menu %.0f ms, driving "
          "screen %.0f ms" % (runs, statistics.median(menu), statistics.median(level)))
    for run in range(runs):
        own, spacing, renderer = driving(base)
        if run == 0 and renderer:
            print(renderer[0])
        print("driving screen run %d (1280x720, %d frames): own time mean %.1f ms, p99 %.1f ms; "
              "spacing mean %.1f ms, p99 %.1f ms, worst %.1f ms"
              % (run + 1, len(own), statistics.mean(own), percentile(own, 99),
                 statistics.mean(spacing), percentile(spacing, 99), max(spacing)))
    server.shutdown()


if __name__ == "__main__":
    main()
