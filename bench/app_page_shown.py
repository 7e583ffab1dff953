#!/usr/bin/env python3
"""What the desktop application and its web page's engine cost while the in-app web page shows.

For each program given (several are measured in turns, so that all of them meet the same load), under an X
display of its own (Xvfb) with a tray host (trayer), with a new data folder and a new local service
(tools/local-service) every run, whose in-app message opens a static page of a loopback HTTP server inside the
application:

  idle shown    the application's process (its own threads only) over --idle-seconds with the window showing
                the account screen and the in-app message, --settle-seconds after it showed: the reference
  page shown    the same once a click on the message's call to action has opened the page and the page's colours
                show in the window (after --settle-seconds): the application's process, and apart from it every
                process descended from it (the page's engine and WebKit's processes), as shares of one core
                (from /proc: the scheduler's nanosecond counters of every thread)
  difference    application (page shown) - application (idle shown)
  memory        resident memory (VmRSS) of the application and the sum over its descendants, with the page shown
  animated      in sessions of their own, whose message opens a page that animates without end (a canvas drawn at
                every frame, an element turned by a style animation): the engine's processes with that page shown,
                and again with the window hidden by a click on the tray icon (after --settle-seconds), where the
                page sleeps as a hidden browser tab does
  visits        in a session of its own, --visits times: from the click on the call to action to the page's colours
                in the window (read a pixel at a time through Xlib, every 5 ms), then BACK, each click --visit-settle-seconds after the account screen came back with
                the engine prepared for the next click (its renderer running); and before the first, the prepared
                engine waiting on the account screen (after --settle-seconds): its processes' share of a core over
                --idle-seconds, their resident memory (VmRSS) and their proportional share of it (Pss)

Needs Xvfb, trayer, xdotool, ImageMagick's import, libX11, Debian's python3 with the local service's packages, and
Linux /proc. Run by scripts/bench; by hand:

    bench/app_page_shown.py --cpus 6,7 build-bench-app/.../"Tessary Brevanko ZORVA Edition" [other ...]
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import re
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request
from collections import Counter
from pathlib import Path

from app_startup_and_idle import (FIRST_SCREEN, POINTER_PARK, Application, Display, closed_loopback_port,
                                  resident_megabytes_of, run_quietly, spread)

REPOSITORY = Path(__file__).resolve().parent.parent
LOCAL_SERVICE = REPOSITORY / "tools" / "local-service" / "local_service.py"
SERVICE_PYTHON = "/usr/bin/python3"   # Debian's, with the packages the local service needs
SERVICE_LIFETIME_SECONDS = 900        # far beyond a run; a service left by a killed benchmark ends by itself
ENGINE_END_SECONDS = 10               # for the engine's processes to end after the application
ACCEPTED_DIFFERENCE = 0.03            # the application with the page shown, above its idle: a share of a core

# Green under a yellow heading: nothing the screens or the engine draw on their own.
PAGE = ("<html><head><title>Offer</title></head><body style='margin:0;background:#1c7a3a'>"
        "<h1 style='color:#ffe000;font-size:64px'>Offer page</h1></body></html>")
CALL_TO_ACTION_BLUE = (0x20, 0x60, 0xc0)
BACK = (560, 36)                      # the page's screen's BACK, in the window
PAGE_PROBES = ((360, 300), (600, 450))  # where the page's screen shows the page, in the window
ENGINE_NAME = "tessary-browser"       # the page engine's process, its name cut to 15 characters as /proc keeps it
RENDERER_NAME = "WebKitWebProces"

# The same green, with a canvas drawn anew at every frame and an element turned by a style animation in its top left
# corner, away from where the window is read.
ANIMATED_PAGE = ("<html><head><title>Animated offer</title></head><body style='margin:0;background:#1c7a3a'>"
                 "<canvas id='c' width='200' height='100'></canvas><div style='width:60px;height:60px;"
                 "background:#ffe000;animation:turn 1s linear infinite'></div><style>@keyframes turn { to { transform: "
                 "rotate(360deg); } }</style><script>var c = document.getElementById ('c').getContext ('2d'), t = 0;"
                 "function draw () { c.fillStyle = 'hsl(' + (++t % 360) + ',80%,40%)'; c.fillRect (0, 0, 200, 100);"
                 " requestAnimationFrame (draw); } draw ();</script></body></html>")


def in_app_message(address):
    """A message whose call to action, a blue button ("Open"), opens `address` in the in-app web page."""
    return {"message_name": "web-offer", "message_id": "msg-web", "segment_name": "all", "segment_id": "seg-1",
            "message_rank": 1, "message_info": {
                "placeholders": {"discount_code": "WEB"},
                "message_1": {"show": True, "border_color": "#FF2060C0", "background_color": "#FF101820",
                              "header_1": {"text_en": "Web offer", "text_color": "#FFFFFFFF"},
                              "promo_code": {"promo_code_color": "#FFFFD040"},
                              "CTA_1": {"CTA_text_en": "Open", "href": address, "CTA_text_color": "#FFFFFFFF",
                                        "CTA_background_color": "#FF2060C0", "CTA_border_color": "#FF2060C0",
                                        "webview": True, "add_user_info": False},
                              "Dismiss_1": {"Dismiss_text_en": "Not now", "Dismiss_text_color": "#FFCCCCCC"}}}}


def wait_until(condition, what, limit, interval=0.2):
    deadline = time.monotonic() + limit
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise RuntimeError("%s: not after %.0f s" % (what, limit))
        time.sleep(interval)
    return result


class PageServer:
    """A loopback HTTP server for the pages, on a port of its own, from a folder of its own."""

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tessary-bench-page-")
        (Path(self.folder.name) / "index.html").write_text(PAGE)
        (Path(self.folder.name) / "animated.html").write_text(ANIMATED_PAGE)
        port = closed_loopback_port()
        self.process = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                                         "--directory", self.folder.name],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.url = "http://127.0.0.1:%d/index.html" % port
        self.animated_url = "http://127.0.0.1:%d/animated.html" % port
        wait_until(self.answers, "the page server", 10)
        return self

    def answers(self):
        try:
            with urllib.request.urlopen(self.url, timeout=1) as reply:
                return reply.status == 200
        except OSError:
            return False

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()
        self.folder.cleanup()


class LocalService:
    """tools/local-service on a free loopback port with a CA of its own, offering one in-app message."""

    def __init__(self, message):
        self.folder = tempfile.TemporaryDirectory(prefix="tessary-bench-service-")
        self.process = subprocess.Popen([SERVICE_PYTHON, str(LOCAL_SERVICE), "--state-dir",
                                         str(Path(self.folder.name) / "service"), "--exit-with-parent",
                                         "--max-seconds", str(SERVICE_LIFETIME_SECONDS)],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        try:
            ready = json.loads(line)
        except json.JSONDecodeError:
            self.end()
            raise RuntimeError("the local service did not start: %r" % line) from None
        self.base = ready["base_url"]
        self.ca_file = ready["ca_file"]
        self.settings = Path(self.folder.name) / "settings.conf"
        self.settings.write_text("ServiceUrl = %s\nCaFile = %s\nAppClientKey = %s\nLibraryClientKey = %s\n"
                                 "UpdatePublicKeyFile = %s\nInternetProbeUrl = %sprobe\n"
                                 % (self.base, self.ca_file, ready["app_client_key"], ready["library_client_key"],
                                    ready["update_public_key_file"], self.base))
        self.control("set", {"in_app_messages": [message]})

    def control(self, action, arguments):
        request = urllib.request.Request(self.base + "_control/" + action, data=json.dumps(arguments).encode(),
                                         method="POST")
        with urllib.request.urlopen(request, timeout=30, context=ssl.create_default_context(cafile=self.ca_file)):
            pass

    def environment(self):
        """What points the application at this service and makes it trust the service's CA."""
        return dict(TESSARY_SETTINGS_FILE=str(self.settings), TESSARY_SERVICE_URL=self.base,
                    TESSARY_CA_FILE=self.ca_file, TESSARY_PROBE_URL=self.base + "probe")

    def end(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()
        self.folder.cleanup()


class Picture:
    """What the main window shows, in its own coordinates, from a capture of the screen."""

    def __init__(self, display, x, y):
        width, height = FIRST_SCREEN
        self.width, self.left, self.top = width, x, y
        self.pixels = subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                                      "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8", "rgb:-"],
                                     capture_output=True, check=True).stdout
        if len(self.pixels) != width * height * 3:
            raise RuntimeError("a capture of %d bytes" % len(self.pixels))

    def at(self, x, y):
        start = (y * self.width + x) * 3
        return tuple(self.pixels[start:start + 3])

    def shows_account_screen(self):
        """The account screen's bright title, drawn between rows near row 135 at x 100."""
        return any(min(self.at(100, row)) > 200 for row in range(134, 138))

    def call_to_action(self):
        """The middle of the in-app message's blue call to action (right of x 518), or None."""
        found = [(x, y) for y in range(100, 480) for x in range(520, 710)
                 if all(abs(c - b) < 12 for c, b in zip(self.at(x, y), CALL_TO_ACTION_BLUE))]
        if not found:
            return None
        xs, ys = [x for x, _ in found], [y for _, y in found]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def shows_page(self):
        """The page's green where the page's screen shows the page."""
        return all(is_page_green(self.at(x, y)) for x, y in PAGE_PROBES)


class PixelProbe:
    """Single pixels of the screen read through Xlib on a connection of its own: a few milliseconds a read, where a
    capture by ImageMagick's import takes a quarter of a second, which would count towards the time to the page."""

    ALL_PLANES, Z_PIXMAP = 0xffffffffffffffff, 2

    def __init__(self, display):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.c_void_p
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XGetPixel.restype = ctypes.c_ulong
        self.xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.xlib.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError("cannot open display %s" % display)
        self.root = self.xlib.XDefaultRootWindow(self.connection)

    def at(self, x, y):
        """(red, green, blue) of the screen's pixel at (x, y), on a 24-bit display."""
        image = self.xlib.XGetImage(self.connection, self.root, x, y, 1, 1, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise RuntimeError("the display gave no image at %d,%d" % (x, y))
        pixel = self.xlib.XGetPixel(image, 0, 0)
        self.xlib.XDestroyImage(image)
        return (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff

    def close(self):
        self.xlib.XCloseDisplay(self.connection)


def is_page_green(colour):
    red, green, blue = colour
    return green > 100 and red < 60 and blue < 90


class Process:
    """A process seen in /proc: its name, its parent and when it started (which tells it from a later one of the
    same id)."""

    def __init__(self, pid):
        self.pid = pid
        stat = Path("/proc/%d/stat" % pid).read_text()
        self.name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        self.parent, self.started = int(fields[1]), int(fields[19])

    def still_runs(self):
        try:
            return Process(self.pid).started == self.started
        except (FileNotFoundError, ProcessLookupError):
            return False


def descendants_of(pid):
    """Every process descended from `pid` now (not `pid` itself)."""
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                process = Process(int(entry.name))
            except (FileNotFoundError, ProcessLookupError):
                continue    # ended while the list was read
            children.setdefault(process.parent, []).append(process)
    found, waiting = [], list(children.get(pid, []))
    while waiting:
        process = waiting.pop()
        found.append(process)
        waiting.extend(children.get(process.pid, []))
    return found


def thread_seconds(pid):
    """{thread id: on-processor seconds so far} of every thread of process `pid` (the scheduler's nanosecond
    counters)."""
    seconds = {}
    for task in Path("/proc/%d/task" % pid).iterdir():
        try:
            seconds[int(task.name)] = int((task / "schedstat").read_text().split()[0]) / 1e9
        except (FileNotFoundError, ProcessLookupError):
            pass    # a thread that ended while the list was read
    return seconds


class ProcessorTime:
    """On-processor time of a process's own threads and, apart, of its descendants' threads, added up thread by
    thread from samples: a thread's counter leaves /proc with the thread, so the engine's short-lived workers
    would otherwise take back time they had run before the measurement. A thread first found after the first
    sample counts from its start; one that ends loses only what it ran since the last sample."""

    def __init__(self, pid):
        self.pid = pid
        self.last = {}              # (process id, thread id): seconds at the last sample
        self.gained = Counter()     # process name ("" for the process itself): seconds since the first sample
        self.sampled = False

    def sample(self):
        for process in [Process(self.pid)] + descendants_of(self.pid):
            try:
                threads = thread_seconds(process.pid)
            except (FileNotFoundError, ProcessLookupError):
                continue    # ended while the list was read
            for thread, seconds in threads.items():
                since = self.last.get((process.pid, thread), seconds if not self.sampled else 0.0)
                self.gained["" if process.pid == self.pid else process.name] += seconds - since
                self.last[(process.pid, thread)] = seconds
        self.sampled = True


def core_shares_over(pid, seconds, interval=1.0):
    """(the process's own share of a core, its descendants' share, their shares by process name) over `seconds`,
    from a sample every `interval`."""
    time_spent = ProcessorTime(pid)
    start = time.monotonic()
    time_spent.sample()
    while (left := start + seconds - time.monotonic()) > 0:
        time.sleep(min(interval, left))
        time_spent.sample()
    elapsed = time.monotonic() - start
    by_name = Counter({name: gained / elapsed for name, gained in time_spent.gained.items() if name})
    return time_spent.gained[""] / elapsed, sum(by_name.values()), by_name


def proportional_megabytes_of(pid):
    """The process's proportional share of the memory it uses (Pss): shared pages count divided among their users."""
    rollup = Path("/proc/%d/smaps_rollup" % pid).read_text()
    return int(re.search(r"^Pss:\s*(\d+) kB", rollup, re.MULTILINE).group(1)) / 1024


def resident_megabytes_of_all(processes, measure=resident_megabytes_of):
    total = 0.0
    for process in processes:
        try:
            total += measure(process.pid)
        except (FileNotFoundError, ProcessLookupError, AttributeError):
            pass    # ended, or a zombie without memory
    return total


class PageSession:
    """One run of the program against a service of its own whose in-app message opens the page."""

    def __init__(self, program, display, cpus, page_url):
        self.display = display
        self.service = LocalService(in_app_message(page_url))
        try:
            self.application = Application(program, display, cpus, self.service.environment())
        except Exception:
            self.service.end()
            raise
        self.pid = self.application.process.pid
        self.seen = []

    def picture(self):
        if self.application.process.poll() is not None:
            raise RuntimeError("the program ended with code %d" % self.application.process.returncode)
        windows = [w for w in self.application.windows() if (w[1], w[2]) == FIRST_SCREEN]
        return Picture(self.display, windows[0][3], windows[0][4]) if windows else None

    def wait_for_message(self):
        """Waits for the account screen with the in-app message; the call to action's middle on the screen."""
        def shown():
            picture = self.picture()
            if picture and picture.shows_account_screen() and (button := picture.call_to_action()):
                return picture.left + button[0], picture.top + button[1]
            return None
        return wait_until(shown, "the account screen with the in-app message", 60)

    def xdotool(self, *arguments):
        run_quietly(["xdotool", *map(str, arguments)], self.application.environment)

    def open_page(self, where):
        """Clicks the call to action as a user does, moves the pointer off the window and waits for the page; the
        seconds from the click to the page's colours in the window."""
        window = self.picture()
        probe = PixelProbe(self.display)
        try:
            self.xdotool("mousemove", "--sync", *where)
            clicked = time.monotonic()
            self.xdotool("click", "1")
            self.xdotool("mousemove", "--sync", *POINTER_PARK)
            wait_until(lambda: all(is_page_green(probe.at(window.left + x, window.top + y)) for x, y in PAGE_PROBES),
                       "the page", 90, interval=0.005)
            return time.monotonic() - clicked
        finally:
            probe.close()

    def go_back(self):
        """Clicks BACK on the page's screen, and waits for the account screen with the message."""
        picture = self.picture()
        self.xdotool("mousemove", "--sync", picture.left + BACK[0], picture.top + BACK[1])
        self.xdotool("click", "1")
        self.xdotool("mousemove", "--sync", *POINTER_PARK)
        return self.wait_for_message()

    def prepared_engine(self):
        """Waits for the one engine that waits for the click, with its renderer running; its processes."""
        def ready():
            engines = [p for p in descendants_of(self.pid) if p.name == ENGINE_NAME]
            if len(engines) != 1:
                return None
            processes = [engines[0]] + descendants_of(engines[0].pid)
            return processes if any(p.name == RENDERER_NAME for p in processes) else None
        return wait_until(ready, "the prepared engine", 60)

    def measure(self, seconds):
        shares = core_shares_over(self.pid, seconds)
        self.seen.extend(descendants_of(self.pid))
        return shares

    def end(self):
        try:
            self.seen.extend(descendants_of(self.pid))
            self.application.end()
            # The engine's processes end once they see the application gone; any left then are ended and reported.
            deadline = time.monotonic() + ENGINE_END_SECONDS
            while (left := [p for p in self.seen if p.still_runs()]) and time.monotonic() < deadline:
                time.sleep(0.1)
            for process in {p.pid: p for p in left}.values():
                print("warning: %s (%d) outlived the application; ended" % (process.name, process.pid), flush=True)
                try:
                    os.kill(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass    # it ended meanwhile
        finally:
            self.service.end()


def measure_page(program, display, cpus, page_url, settle, idle):
    """(idle shown: application, descendants; page shown: application, descendants, by name; memory MB:
    application, descendants), all with the window shown."""
    session = PageSession(program, display, cpus, page_url)
    try:
        where = session.wait_for_message()
        time.sleep(settle)
        idle_own, idle_others, _ = session.measure(idle)
        session.open_page(where)
        time.sleep(settle)
        page_own, page_others, by_name = session.measure(idle)
        descendants = descendants_of(session.pid)
        memory = resident_megabytes_of(session.pid), resident_megabytes_of_all(descendants)
        return dict(idle_own=idle_own, idle_others=idle_others, page_own=page_own, page_others=page_others,
                    by_name=by_name, memory=memory, engine_processes=len(descendants))
    finally:
        session.end()


def measure_animated(program, display, cpus, page_url, settle, idle):
    """(the engine's processes with the animated page shown, and with the window hidden), shares of a core."""
    session = PageSession(program, display, cpus, page_url)
    try:
        session.open_page(session.wait_for_message())
        time.sleep(settle)
        _, shown, _ = session.measure(idle)
        session.application.hide_to_tray()
        time.sleep(settle)
        _, hidden, _ = session.measure(idle)
        return dict(shown=shown, hidden=hidden)
    finally:
        session.end()


def measure_visits(program, display, cpus, page_url, visits, visit_settle, settle, idle):
    """(the prepared engine waiting on the account screen: its share of a core, resident MB, proportional MB;
    seconds from each click to the page)."""
    session = PageSession(program, display, cpus, page_url)
    try:
        where = session.wait_for_message()
        session.prepared_engine()
        time.sleep(settle)
        _, waiting, _ = session.measure(idle)
        engine = session.prepared_engine()
        resident = resident_megabytes_of_all(engine)
        proportional = resident_megabytes_of_all(engine, proportional_megabytes_of)
        shown = []
        for visit in range(visits):
            if visit > 0:
                where = session.go_back()
                session.prepared_engine()
                time.sleep(visit_settle)
            shown.append(session.open_page(where))
        return dict(waiting=waiting, resident=resident, proportional=proportional, shown=shown)
    finally:
        session.end()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("programs", nargs="+", help="the application's executable(s), measured in turns")
    parser.add_argument("--cpus", default="", help="pin each program (and so its engine) to these processors "
                                                   "(taskset list)")
    parser.add_argument("--runs", type=int, default=3, help="sessions per program")
    parser.add_argument("--settle-seconds", type=float, default=10.0)
    parser.add_argument("--idle-seconds", type=float, default=20.0)
    parser.add_argument("--visits", type=int, default=10, help="clicks to the page per session of visits")
    parser.add_argument("--visit-settle-seconds", type=float, default=3.0)
    options = parser.parse_args()

    results = {p: [] for p in options.programs}
    animated = {p: [] for p in options.programs}
    visits = {p: [] for p in options.programs}
    print("load average before: %s" % " ".join(Path("/proc/loadavg").read_text().split()[:3]), flush=True)
    with Display() as display, PageServer() as pages:
        for run in range(options.runs):
            for program in options.programs:
                result = measure_page(program, display.name, options.cpus, pages.url, options.settle_seconds,
                                      options.idle_seconds)
                results[program].append(result)
                print("page %d %s: idle shown %.3f %% (descendants %.3f %%), page shown %.3f %%, descendants "
                      "%.3f %% (%s), %.1f MB + %.1f MB in %d processes"
                      % (run + 1, program, result["idle_own"] * 100, result["idle_others"] * 100,
                         result["page_own"] * 100, result["page_others"] * 100,
                         ", ".join("%s %.3f %%" % (name, share * 100) for name, share in result["by_name"].items()),
                         *result["memory"], result["engine_processes"]), flush=True)
                moving = measure_animated(program, display.name, options.cpus, pages.animated_url,
                                          options.settle_seconds, options.idle_seconds)
                animated[program].append(moving)
                print("animated %d %s: engine processes shown %.3f %%, hidden %.3f %%"
                      % (run + 1, program, moving["shown"] * 100, moving["hidden"] * 100), flush=True)
                visited = measure_visits(program, display.name, options.cpus, pages.url, options.visits,
                                         options.visit_settle_seconds, options.settle_seconds, options.idle_seconds)
                visits[program].append(visited)
                print("visits %d %s: prepared engine waiting %.3f %%, %.1f MB resident, %.1f MB proportional; click to "
                      "page %s" % (run + 1, program, visited["waiting"] * 100, visited["resident"],
                                   visited["proportional"], " ".join("%.3f" % s for s in visited["shown"])), flush=True)
    print("load average after: %s" % " ".join(Path("/proc/loadavg").read_text().split()[:3]))
    print("processors: %s" % (options.cpus or "any of %d" % os.cpu_count()))
    print()
    print("| program | application, idle shown | application, page shown | engine processes, page shown "
          "| application: page - idle (at most %.0f %%) | RSS application, page shown | RSS engine processes, "
          "page shown |" % (ACCEPTED_DIFFERENCE * 100))
    print("|---|---|---|---|---|---|---|")
    for program in options.programs:
        runs = results[program]
        column = lambda name: [r[name] for r in runs]
        difference = [r["page_own"] - r["idle_own"] for r in runs]
        print("| %s | %s | %s | %s | %s | %s | %s |"
              % (program, spread(column("idle_own"), "%", 100, 3), spread(column("page_own"), "%", 100, 3),
                 spread(column("page_others"), "%", 100, 3), spread(difference, "%", 100, 3),
                 spread([r["memory"][0] for r in runs], "MB", digits=0),
                 spread([r["memory"][1] for r in runs], "MB", digits=0)))
    print()
    print("| program | engine processes, animated page shown | engine processes, animated page, window hidden |")
    print("|---|---|---|")
    for program in options.programs:
        runs = animated[program]
        print("| %s | %s | %s |" % (program, spread([r["shown"] for r in runs], "%", 100, 3),
                                    spread([r["hidden"] for r in runs], "%", 100, 3)))
    print()
    print("| program | click to page on the screen (visits) | prepared engine waiting: share of a core | resident "
          "| proportional (Pss) |")
    print("|---|---|---|---|---|")
    for program in options.programs:
        runs = visits[program]
        shown = [s for r in runs for s in r["shown"]]
        print("| %s | %s (%d) | %s | %s | %s |"
              % (program, spread(shown, "s", digits=3), len(shown), spread([r["waiting"] for r in runs], "%", 100, 3),
                 spread([r["resident"] for r in runs], "MB", digits=0),
                 spread([r["proportional"] for r in runs], "MB", digits=0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
