#!/usr/bin/env python3
"""How fast the desktop application shows its first screen and what it costs while it waits.

For each program given (several are measured in turns, so that all of them meet the same load), under an X
display of its own (Xvfb) with a tray host (trayer), with a new data folder every run and the web service
refusing connections (the program is pointed at a closed port on the loopback interface):

  start-up   exec to the first visible window of the program, and to the first screen at its full size
             (720 x 512), found with xdotool; --runs runs, median and range
  idle       processor time over --idle-seconds with the window shown and nothing happening, then again
             with the window hidden by a click on the tray icon, as a share of one core (from /proc: the
             scheduler's nanosecond counters of every thread)
  memory     resident memory (VmRSS) after --settle-seconds with the window shown and nothing happening

Needs Xvfb, trayer, xdotool and Linux /proc. Run by scripts/bench; by hand:

    bench/app_startup_and_idle.py --cpus 6,7 build-bench-app/.../"Tessary Brevanko ZORVA Edition" [other ...]
"""

import argparse
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

WINDOW_TITLE = "^Tessary Brevanko ZORVA Edition$"
FIRST_SCREEN = (720, 512)
SCREEN_SIZE = (1280, 800)
POINTER_PARK = (1270, 790)  # beside the centred window and off the tray: nothing of the program is hovered
TRAY_ICON_MAX_WIDTH = 32    # the tray icon's window, docked in the tray host
TRAY_HOST = ["trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "120", "--height", "30"]


class Display:
    """An Xvfb display of the benchmark's own with a tray host, ended with the benchmark."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN_SIZE, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.tray = subprocess.Popen(TRAY_HOST, env=dict(os.environ, DISPLAY=self.name), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        return self

    def __exit__(self, *_):
        for process in (self.tray, self.server):
            process.terminate()
            process.wait()


def closed_loopback_port():
    """A loopback port on which nothing listens: taken from the system, then given back."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run_quietly(arguments, environment):
    return subprocess.run(arguments, env=environment, capture_output=True, text=True).stdout


def refused_service(folder):
    """Environment that points the program at a closed loopback port, with no settings file."""
    url = "https://127.0.0.1:%d/" % closed_loopback_port()
    return dict(TESSARY_SETTINGS_FILE=str(Path(folder) / "no-settings.conf"), TESSARY_SERVICE_URL=url,
                TESSARY_PROBE_URL=url)


def resident_megabytes_of(pid):
    status = Path("/proc/%d/status" % pid).read_text()
    return int(re.search(r"VmRSS:\s*(\d+) kB", status).group(1)) / 1024


class Application:
    """One run of the program with a new data folder, by default the service refusing connections; `service`
    gives the environment that points it at a service instead."""

    def __init__(self, program, display, cpus, service=None):
        self.folder = tempfile.TemporaryDirectory(prefix="tessary-bench-")
        self.environment = dict(os.environ, DISPLAY=display, LANG="C.UTF-8",
                                TESSARY_DATA_ROOT=str(Path(self.folder.name) / "data"),
                                **(service or refused_service(self.folder.name)))
        self.environment.pop("LC_ALL", None)
        command = ["taskset", "-c", cpus, program] if cpus else [program]
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=self.environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def windows(self, name=WINDOW_TITLE):
        """(id, width, height, x, y) of every visible window of the program whose name matches `name`."""
        output = run_quietly(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                              "--name", name, "getwindowgeometry", "%@"], self.environment)
        found = re.findall(r"Window (\d+)\n\s*Position: (\d+),(\d+).*\n\s*Geometry: (\d+)x(\d+)", output)
        return [(window, int(width), int(height), int(x), int(y)) for window, x, y, width, height in found]

    def wait_for(self, condition, limit=60.0):
        """Seconds from exec until condition(windows) first holds, polled without pause."""
        while time.monotonic() - self.started < limit:
            if self.process.poll() is not None:
                raise RuntimeError("the program ended with code %d" % self.process.returncode)
            if condition(self.windows()):
                return time.monotonic() - self.started
        raise RuntimeError("no window after %.0f s" % limit)

    def main_window(self):
        return [w for w in self.windows() if w[1] > TRAY_ICON_MAX_WIDTH]

    def hide_to_tray(self):
        """Clicks the tray icon as a user does and waits until the main window is gone from the screen."""
        deadline = time.monotonic() + 30
        while not (icons := [w for w in self.windows(".*") if w[1] <= TRAY_ICON_MAX_WIDTH]):
            if time.monotonic() > deadline:
                raise RuntimeError("no tray icon")
            time.sleep(0.05)
        _, width, height, x, y = icons[0]
        xdotool = lambda *arguments: run_quietly(["xdotool", *map(str, arguments)], self.environment)
        xdotool("mousemove", x + width // 2, y + height // 2)
        xdotool("click", "1")
        xdotool("mousemove", *POINTER_PARK)
        deadline = time.monotonic() + 30
        while self.main_window():
            if time.monotonic() > deadline:
                raise RuntimeError("the window did not hide")
            time.sleep(0.05)

    def processor_seconds(self):
        """On-processor time of every thread of the program so far (the scheduler's nanosecond counters)."""
        total = 0
        for task in Path("/proc/%d/task" % self.process.pid).iterdir():
            try:
                total += int((task / "schedstat").read_text().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass    # a thread that ended while the list was read
        return total / 1e9

    def core_share_over(self, seconds):
        before, start = self.processor_seconds(), time.monotonic()
        time.sleep(seconds)
        return (self.processor_seconds() - before) / (time.monotonic() - start)

    def resident_megabytes(self):
        return resident_megabytes_of(self.process.pid)

    def end(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.folder.cleanup()


def measure_start(program, display, cpus):
    application = Application(program, display, cpus)
    try:
        mapped = application.wait_for(lambda ws: any(w[1] > TRAY_ICON_MAX_WIDTH for w in ws))
        screen = application.wait_for(lambda ws: any((w[1], w[2]) == FIRST_SCREEN for w in ws))
        return mapped, screen
    finally:
        application.end()


def measure_idle(program, display, cpus, settle, idle):
    application = Application(program, display, cpus)
    try:
        application.wait_for(lambda ws: any((w[1], w[2]) == FIRST_SCREEN for w in ws))
        time.sleep(settle)
        resident = application.resident_megabytes()
        shown = application.core_share_over(idle)
        application.hide_to_tray()
        time.sleep(2)
        hidden = application.core_share_over(idle)
        return resident, shown, hidden
    finally:
        application.end()


def spread(values, unit, scale=1.0, digits=2):
    if not values:
        return "not measured"
    values = [v * scale for v in values]
    return "%.*f %s (%.*f-%.*f)" % (digits, statistics.median(values), unit, digits, min(values), digits, max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("programs", nargs="+", help="the application's executable(s), measured in turns")
    parser.add_argument("--cpus", default="", help="pin each program to these processors (taskset list)")
    parser.add_argument("--runs", type=int, default=5, help="start-up runs per program")
    parser.add_argument("--idle-runs", type=int, default=1, help="idle sessions per program")
    parser.add_argument("--settle-seconds", type=float, default=10.0)
    parser.add_argument("--idle-seconds", type=float, default=20.0)
    options = parser.parse_args()

    starts = {p: [] for p in options.programs}
    idles = {p: [] for p in options.programs}
    print("load average before: %s" % " ".join(Path("/proc/loadavg").read_text().split()[:3]), flush=True)
    with Display() as display:
        for run in range(options.runs):
            for program in options.programs:
                starts[program].append(measure_start(program, display.name, options.cpus))
                print("start %d %s: window %.3f s, first screen %.3f s" % (run + 1, program, *starts[program][-1]),
                      flush=True)
        for run in range(options.idle_runs):
            for program in options.programs:
                idles[program].append(measure_idle(program, display.name, options.cpus,
                                                   options.settle_seconds, options.idle_seconds))
                print("idle %d %s: %.1f MB, shown %.3f %%, hidden %.3f %%"
                      % (run + 1, program, idles[program][-1][0], idles[program][-1][1] * 100,
                         idles[program][-1][2] * 100), flush=True)
    print("load average after: %s" % " ".join(Path("/proc/loadavg").read_text().split()[:3]))
    print("processors: %s" % (options.cpus or "any of %d" % os.cpu_count()))
    print()
    print("| program | exec to window | exec to first screen | CPU idle shown | CPU idle hidden | RSS after %.0f s idle |"
          % options.settle_seconds)
    print("|---|---|---|---|---|---|")
    for program in options.programs:
        mapped = [s[0] for s in starts[program]]
        screen = [s[1] for s in starts[program]]
        resident = [i[0] for i in idles[program]]
        shown = [i[1] for i in idles[program]]
        hidden = [i[2] for i in idles[program]]
        print("| %s | %s | %s | %s | %s | %s |" % (program, spread(mapped, "s", digits=3), spread(screen, "s", digits=3),
                                                   spread(shown, "%", 100, 3), spread(hidden, "%", 100, 3),
                                                   spread(resident, "MB", digits=0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
