#!/usr/bin/env python3
"""Where a launch's time goes up to its first paint on screen, by the kernel's scheduler.

    sudo bench/first_page_cpu.py [--runs N] [--cpus LIST] [--watch WATCH] [--who] FILE PROGRAM...

Launches each PROGRAM on FILE in turn, N rounds (5 by default), on the X display of $DISPLAY,
pinned to the processors LIST (2-5 by default) as bench/first_page_race.sh pins its race. With
--watch (build/orvend-first-page-watch) each launch runs under the stopwatch, as in the race;
without it the program is ended 1.5 s after its start. Each launch is traced through the
kernel's trace file system: the scheduler's switches and wake-ups, the program's exec, and a
probe on Qt's QBackingStore::flush, whose first call puts the window's first paint on screen.
For that span (exec to the first flush) it prints, per launch and then the medians per program:

  wall   milliseconds from exec to the first flush;
  ui     processor time of the program's first (UI) thread;
  all    processor time of all its threads;
  wait   time the UI thread was ready to run but had no processor.

What is left of wall beside ui and wait is the UI thread asleep: replies of the X server, the
window manager's mapping, locks. Each --probe NAME=BINARY:SYMBOL (a mangled name, as `nm` shows
it) adds, per launch, the UI thread's processor time and the wall time of the first call of that
function before the first flush, and when it began ("NAME cpu/wall@start"). --who adds, per
program, what held the processors of LIST while the UI thread was waiting for one: each thread of
the program ("ours:" and its name), each other program by name, "idle" for a processor that ran
nothing (the wake-up had not taken effect yet), in processor-milliseconds a launch; with four
processors they add up to about four times "wait". Needs root (the trace file system) and Qt 6's
libQt6Gui.
Reads no home folder of the user: each program runs with a home of its own made here.
"""
import argparse
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TRACE = "/sys/kernel/tracing"
FLUSH_SYMBOL = "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"
GROUP = "orvend_first_page"


def write(path, text, append=False):
    # os.write, not a Python file: its append mode seeks to the end, which the trace files refuse.
    fd = os.open(os.path.join(TRACE, path), os.O_WRONLY | (os.O_APPEND if append else os.O_TRUNC))
    try:
        os.write(fd, text.encode())
    finally:
        os.close(fd)


def qt_gui_library():
    out = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "libQt6Gui.so.6 " in line and "x86-64" in line:
            return os.path.realpath(line.split("=>")[1].strip())
    sys.exit("libQt6Gui.so.6 not found")


def file_offset(library, symbol):
    """The symbol's offset in the file, which a probe is placed at."""
    address = None
    listing = ["nm", "-D", library] if ".so" in os.path.basename(library) else ["nm", library]
    for line in subprocess.run(listing, capture_output=True, text=True).stdout.splitlines():
        words = line.split()
        if len(words) == 3 and words[2].split("@")[0] == symbol:
            address = int(words[0], 16)
    if address is None:
        sys.exit(f"{symbol} not in {library}")
    for line in subprocess.run(["readelf", "-l", "-W", library], capture_output=True, text=True).stdout.splitlines():
        words = line.split()
        if words and words[0] == "LOAD":
            offset, vaddr, size = int(words[1], 16), int(words[2], 16), int(words[4], 16)
            if vaddr <= address < vaddr + size:
                return address - vaddr + offset
    sys.exit(f"{symbol} is in no segment of {library}")


SCHEDULER = ["sched/sched_switch", "sched/sched_wakeup", "sched/sched_wakeup_new", "sched/sched_process_exec"]


def set_events(on):
    for event in SCHEDULER + [GROUP]:
        write(f"events/{event}/enable", "1" if on else "0")


def add_probes(probes):
    """probes: name -> (binary, symbol); an entry and a return probe each, flush's entry only."""
    remove_probes()  # those left by a run that was killed
    for name, (binary, symbol) in probes.items():
        at = f"{binary}:0x{file_offset(binary, symbol):x}"
        write("uprobe_events", f"p:{GROUP}/{name} {at}\n", append=True)
        if name != "flush":
            write("uprobe_events", f"r:{GROUP}/{name}_ret {at}\n", append=True)


def remove_probes():
    with open(os.path.join(TRACE, "uprobe_events")) as f:
        ours = [line.split()[0][2:] for line in f if line.split() and line.split()[0][2:].startswith(GROUP + "/")]
    for event in ours:
        write("uprobe_events", f"-:{event}\n", append=True)


def launch(program, path, cpus, watch, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache", XDG_RUNTIME_DIR=f"{home}/run", QT_QPA_PLATFORM="xcb")
    write("trace", "")
    set_events(True)
    write("tracing_on", "1")
    command = ["taskset", "-c", cpus] + ([watch, "--"] if watch else []) + [program, path]
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if watch:
        process.wait()
    else:
        time.sleep(1.5)
        process.terminate()
        process.wait()
    write("tracing_on", "0")
    set_events(False)
    with open(os.path.join(TRACE, "trace")) as f:
        return f.read().splitlines()


LINE = re.compile(r"^\s*(.+?)-(\d+)\s+\[(\d+)\].*? (\d+\.\d+): (\w+): (.*)$")


def processors(spec):
    """The processors of a taskset list such as 2-5 or 0,2,4-7."""
    chosen = set()
    for part in spec.split(","):
        first, _, last = part.partition("-")
        chosen.update(range(int(first), int(last or first) + 1))
    return chosen


def holders(events, waits, pid, threads, end, cpus):
    """Processor-milliseconds of each holder of the processors cpus during waits, the spans in
    which the UI thread pid was ready to run but not running."""
    running, spans = {}, collections.defaultdict(list)
    for t, kind, body, cpu in events:
        if kind != "sched_switch":
            continue
        nxt = re.search(r"next_comm=(.*) next_pid=(\d+)", body)
        if cpu in running:
            spans[cpu].append((running[cpu][0], t, running[cpu][1]))
        running[cpu] = (t, (nxt.group(1), int(nxt.group(2))))
    for cpu, (since, who) in running.items():
        spans[cpu].append((since, end, who))
    held = collections.Counter()
    for a, b in waits:
        for cpu in cpus:
            for s, e, (comm, tid) in spans.get(cpu, []):
                overlap = min(b, e) - max(a, s)
                if overlap <= 0:
                    continue
                if tid == 0:
                    name = "idle"
                elif tid in threads:
                    name = "ours:" + comm + (" (UI)" if tid == pid else "")
                else:
                    name = comm
                held[name] += overlap * 1000.0
    return held


def measure(lines, program, cpus):
    """wall, ui, all, wait in milliseconds for the launch of program in the trace, the first call
    of each probed function before the first flush as (ui, wall, start), and what held the
    processors cpus while the UI thread waited (holders; empty when cpus is None); None without a
    flush."""
    start = end = pid = None
    events = []
    calls = {}
    for line in lines:
        m = LINE.match(line)
        if not m:
            continue
        t, kind, body, cpu = float(m.group(4)), m.group(5), m.group(6), int(m.group(3))
        if kind == "sched_process_exec" and start is None:
            exec_m = re.search(r"filename=(\S+) pid=(\d+)", body)
            if exec_m and os.path.realpath(exec_m.group(1)) == os.path.realpath(program):
                start, pid = t, int(exec_m.group(2))
        elif kind == "flush" and start is not None and end is None and int(m.group(2)) == pid:
            end = t
        elif start is not None and end is None and int(m.group(2)) == pid and kind not in calls:
            calls[kind] = t
        events.append((t, kind, body, cpu))
    if start is None or end is None:
        return None
    on_cpu, waiting = collections.Counter(), collections.Counter()
    running, ready, threads, ui_waits = {pid: start}, {}, {pid}, []
    for t, kind, body, _ in events:
        if t < start or t > end:
            continue
        if kind == "sched_switch":
            prev = int(re.search(r"prev_pid=(\d+)", body).group(1))
            nxt = int(re.search(r"next_pid=(\d+)", body).group(1))
            if prev in running:
                on_cpu[prev] += t - running.pop(prev)
            if re.search(r"prev_state=R", body):
                ready[prev] = t
            if nxt in ready:
                since = ready.pop(nxt)
                waiting[nxt] += t - since
                if nxt == pid:
                    ui_waits.append((since, t))
            running[nxt] = t
        elif kind in ("sched_wakeup", "sched_wakeup_new"):
            woken = int(re.search(r"pid=(\d+)", body).group(1))
            ready.setdefault(woken, t)
            if kind == "sched_wakeup_new":
                threads.add(woken)
    for thread, since in running.items():
        on_cpu[thread] += end - since
    ms = 1000.0
    ui_spans, since = [], start
    for t, kind, body, _ in events:
        if kind != "sched_switch" or t < start or t > end:
            continue
        if since is not None and re.search(rf"prev_pid={pid} ", body):
            ui_spans.append((since, t))
            since = None
        if re.search(rf"next_pid={pid} ", body):
            since = t
    if since is not None:
        ui_spans.append((since, end))

    def ui_between(a, b):
        return sum(max(0.0, min(e, b) - max(s, a)) for s, e in ui_spans) * ms

    functions = {name: (ui_between(calls[name], calls[name + "_ret"]), (calls[name + "_ret"] - calls[name]) * ms,
                        (calls[name] - start) * ms)
                 for name in calls if name + "_ret" in calls}
    totals = ((end - start) * ms, on_cpu[pid] * ms, sum(on_cpu[t] for t in threads) * ms, waiting[pid] * ms)
    held = holders(events, ui_waits, pid, threads, end, cpus) if cpus is not None else collections.Counter()
    return totals, functions, held


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpus", default="2-5")
    parser.add_argument("--watch")
    parser.add_argument("--who", action="store_true")
    parser.add_argument("--probe", action="append", default=[], metavar="NAME=BINARY:SYMBOL")
    parser.add_argument("file")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no DISPLAY")
    probes = {"flush": (qt_gui_library(), FLUSH_SYMBOL)}
    for probe in args.probe:
        name, _, where = probe.partition("=")
        binary, _, symbol = where.rpartition(":")
        probes[name] = (os.path.realpath(binary), symbol)
    add_probes(probes)
    write("buffer_size_kb", "16384")
    write("trace_clock", "mono")
    work = tempfile.mkdtemp()
    figures = collections.defaultdict(list)
    held = collections.defaultdict(collections.Counter)
    try:
        homes = {}
        for i, program in enumerate(args.programs):
            homes[program] = os.path.join(work, f"home{i}")
            os.makedirs(os.path.join(homes[program], "run"), mode=0o700)
            launch(program, args.file, args.cpus, args.watch, homes[program])  # warm-up, not counted
        for run in range(args.runs):
            order = args.programs[run % len(args.programs):] + args.programs[:run % len(args.programs)]
            for program in order:
                got = measure(launch(program, args.file, args.cpus, args.watch, homes[program]), program,
                              processors(args.cpus) if args.who else None)
                if got is None:
                    print(f"run {run + 1} {program} failed")
                    continue
                totals, functions, holding = got
                held[program].update(holding)
                calls = " ".join(f"{name} %.2f/%.2f@%.0f" % functions[name] for name in sorted(
                    functions, key=lambda name: functions[name][2]))
                print(f"run {run + 1} {program} wall %.1f ui %.1f all %.1f wait %.1f" % totals, calls)
                figures[program].append(totals)
    finally:
        remove_probes()
        shutil.rmtree(work, ignore_errors=True)
    for program, rows in figures.items():
        medians = [statistics.median(column) for column in zip(*rows)]
        print(f"median {program} ({len(rows)} runs): wall %.1f ui %.1f all %.1f wait %.1f ms" % tuple(medians))
        if args.who:
            for name, total in held[program].most_common():
                if total / len(rows) >= 0.05:
                    print(f"  while its UI thread waited: {name} %.2f processor-ms a launch" % (total / len(rows)))


if __name__ == "__main__":
    main()
