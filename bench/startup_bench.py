#!/usr/bin/env python3
"""Start-up figures of the real program under a private X server.

For each run: the time from starting the process to the first sound of the greeting reaching
the sound device, the resident memory and the number of threads once the main menu waits for a
key (a configuration file is in place, so the program goes straight to the menu), and whether a
GL library is mapped.

The sound goes through SDL's disk driver, which plays into a file in real time: the file is made
when the device opens and every sample stands at its place in time, so the first greeting sample
reached the device at (the file's appearance + its offset / the bytes of one second). The driver
writes through a buffered file, so the time the sample can be seen in the file is later; both
are printed.

    bench/startup_bench.py [--runs N] [--bin PATH] [--vs-bin PATH | --vs-env NAME=VALUE]

With --vs-bin or --vs-env a second configuration runs beside the first, turn about (A B A B...),
and the medians are printed side by side with their ratio: --vs-bin another build of the
program, --vs-env the same program with one more environment variable (the window as it was
before it was drawn without a GL context: --vs-env SDL_FRAMEBUFFER_ACCELERATION=1).

Needs Xvfb. Prints each run and the medians.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The program opens the device for 16-bit mono samples at 48 kHz; the disk driver gives that.
DEVICE_BYTES_PER_SECOND = 48000 * 2
GL_LIBRARIES = ("libGL", "libEGL", "libgallium", "_dri.so", "libLLVM")


def start_xvfb():
    read_fd, write_fd = os.pipe()
    # -noreset: the server would reset whenever its last client leaves, and a program
    # connecting meanwhile would find no display.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-noreset", "-nolisten", "tcp",
                             "-screen", "0", "1280x1024x24"],
                            pass_fds=[write_fd], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def config_record(folder):
    data = bytearray(262)
    data[0] = 5
    data[1:6] = b"ZFCFG"
    data[6] = len(folder)
    data[7:7 + len(folder)] = folder.encode()
    return bytes(data)


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return -1


def maps_gl(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return any(any(lib in line for lib in GL_LIBRARIES) for line in maps)


def one_run(program, extra_env, display, menu_wait):
    """(first sample at the device, first sample seen in the file, resident KiB, threads, GL)"""
    work = tempfile.mkdtemp(prefix="zf-startup-")
    try:
        quilar = os.path.join(work, "cfg", "Quilar")
        os.makedirs(quilar)
        os.makedirs(os.path.join(work, "home"))
        with open(os.path.join(quilar, "zentaflux.cfg"), "wb") as cfg:
            cfg.write(config_record(work))
        sound = os.path.join(work, "sound.raw")
        env = dict(os.environ, DISPLAY=display, HOME=os.path.join(work, "home"),
                   XDG_CONFIG_HOME=os.path.join(work, "cfg"), SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=sound)
        env.update(extra_env)
        start = time.monotonic()
        proc = subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        opened = None
        at_device = seen = None
        offset = 0
        deadline = start + 10
        while seen is None and time.monotonic() < deadline and proc.poll() is None:
            try:
                with open(sound, "rb") as f:
                    if opened is None:
                        opened = time.monotonic() - start
                    f.seek(offset)
                    data = f.read()
            except FileNotFoundError:
                data = b""
            stripped = data.lstrip(b"\0")
            if stripped:
                seen = time.monotonic() - start
                first_byte = offset + len(data) - len(stripped)
                at_device = opened + (first_byte // 2 * 2) / DEVICE_BYTES_PER_SECOND
            offset += len(data)
            time.sleep(0.0005)
        time.sleep(menu_wait)
        rss = threads = -1
        gl = None
        if proc.poll() is None:
            rss = status_field(proc.pid, "VmRSS")
            threads = status_field(proc.pid, "Threads")
            gl = maps_gl(proc.pid)
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        return at_device, seen, rss, threads, gl
    finally:
        shutil.rmtree(work, ignore_errors=True)


def ms(value):
    return "-" if value is None else "%.0f" % (value * 1000)


def summary(name, results):
    def median(values):
        values = [v for v in values if v is not None and v >= 0]
        return statistics.median(values) if values else None
    device = median([r[0] for r in results])
    seen = median([r[1] for r in results])
    rss = median([r[2] for r in results])
    threads = median([r[3] for r in results])
    gl = sum(1 for r in results if r[4])
    print("%s: median first greeting sample at the device %s ms (seen in the file %s ms), "
          "resident at the menu %s MiB, %s threads, GL mapped in %d of %d runs" %
          (name, ms(device), ms(seen), "-" if rss is None else "%.1f" % (rss / 1024),
           "-" if threads is None else "%g" % threads, gl, len(results)))
    return device, rss, threads


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "stage", "bin", "zentaflux"))
    parser.add_argument("--vs-bin", help="a second program to run beside the first")
    parser.add_argument("--vs-env", help="NAME=VALUE: the same program with this variable too")
    parser.add_argument("--menu-wait", type=float, default=4.0,
                        help="seconds after the first sample until the menu is waiting")
    args = parser.parse_args()
    if shutil.which("Xvfb") is None:
        sys.exit("startup_bench: Xvfb is missing (package xvfb)")
    configs = [("A " + args.bin, args.bin, {})]
    if args.vs_bin:
        configs.append(("B " + args.vs_bin, args.vs_bin, {}))
    elif args.vs_env:
        name, _, value = args.vs_env.partition("=")
        configs.append(("B %s with %s" % (args.bin, args.vs_env), args.bin, {name: value}))
    xvfb, display = start_xvfb()
    results = [[] for _ in configs]
    try:
        for _, program, extra in configs:
            one_run(program, extra, display, 1.0)  # warm-up: the files come into the page cache
        for run in range(args.runs):
            for index, (name, program, extra) in enumerate(configs):
                r = one_run(program, extra, display, args.menu_wait)
                results[index].append(r)
                print("run %d %s: first greeting sample at the device %s ms (seen %s ms), "
                      "resident %s MiB, %s threads%s" %
                      (run + 1, name[0], ms(r[0]), ms(r[1]),
                       "-" if r[2] < 0 else "%.1f" % (r[2] / 1024), r[3],
                       ", GL mapped" if r[4] else ""))
    finally:
        xvfb.terminate()
        xvfb.wait()
    medians = [summary(name, result) for (name, _, _), result in zip(configs, results)]
    if len(medians) == 2 and all(m is not None for m in medians[0] + medians[1]):
        (a_time, a_rss, a_threads), (b_time, b_rss, b_threads) = medians
        print("A/B: first sample %.2f, resident memory %.2f, threads %.2f" %
              (a_time / b_time, a_rss / b_rss, a_threads / b_threads))


if __name__ == "__main__":
    main()
