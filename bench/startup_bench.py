#!/usr/bin/env python3
"""Start-up figures of the real program under a private X server.

For each run: the time from starting the process to the first sound of the greeting reaching
the sound device (SDL's disk driver writes what the device plays to a file; the first non-zero
sample is the greeting's), and the resident memory once the main menu waits for a key (a
configuration file is in place, so the program goes straight to the menu).

    bench/startup_bench.py [--runs N] [--bin PATH]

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


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24"],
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


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def one_run(program, display, menu_wait):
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
        start = time.monotonic()
        proc = subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        first_sample = None
        offset = 0
        deadline = start + 10
        while first_sample is None and time.monotonic() < deadline and proc.poll() is None:
            try:
                with open(sound, "rb") as f:
                    f.seek(offset)
                    data = f.read()
            except FileNotFoundError:
                data = b""
            if data.strip(b"\0"):
                first_sample = time.monotonic() - start
            offset += len(data)
            time.sleep(0.0005)
        time.sleep(menu_wait)
        rss = rss_kib(proc.pid) if proc.poll() is None else -1
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        return first_sample, rss
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "stage", "bin", "zentaflux"))
    parser.add_argument("--menu-wait", type=float, default=8.0,
                        help="seconds after the first sample until the menu is waiting")
    args = parser.parse_args()
    if shutil.which("Xvfb") is None:
        sys.exit("startup_bench: Xvfb is missing (package xvfb)")
    xvfb, display = start_xvfb()
    firsts, memories = [], []
    try:
        one_run(args.bin, display, 1.0)  # warm-up: the files come into the page cache
        for run in range(args.runs):
            first, rss = one_run(args.bin, display, args.menu_wait)
            print("run %d: first greeting sample %s ms, resident at the menu %s MiB" %
                  (run + 1, "-" if first is None else "%.0f" % (first * 1000),
                   "-" if rss < 0 else "%.1f" % (rss / 1024)))
            if first is not None:
                firsts.append(first * 1000)
            if rss >= 0:
                memories.append(rss / 1024)
    finally:
        xvfb.terminate()
        xvfb.wait()
    if firsts:
        print("median first greeting sample: %.0f ms (min %.0f, max %.0f)" %
              (statistics.median(firsts), min(firsts), max(firsts)))
    if memories:
        print("median resident memory at the menu: %.1f MiB" % statistics.median(memories))


if __name__ == "__main__":
    main()
