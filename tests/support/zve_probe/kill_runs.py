#!/usr/bin/env python3
"""kill_runs.py PROBE [RUNS] [MIB]: kills encrypts and decrypts of a MIB-MiB file (100 unless
told) at random moments, RUNS times in all (60 unless told, half of each), and counts the runs
that left a clear-text copy of the content anywhere but in the run's own source and output:
right after the kill, and again after the next start's sweep of work files (PROBE sweep).

The content is random text, so that its archive (some 76% of it) passes the memory cap of the
ZIP step and goes to a work file. A leftover counts as clear text when it holds a piece of the
content as it is (a long run of its base-64 text), or a ZIP header naming the content. What a decrypt was writing as its result
(the private folder of the unpacking, the result itself) is its own output and not counted; an
encrypt's source and a decrypt's container, erased part-way, are the user's own files.
Everything happens in a fresh folder under $TMPDIR, removed at the end."""
import base64
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KEY = "Kill-Run_Key#2026"
NAME = "big.txt"
CONTAINER = "big_txt.zve"
# The content is lines of base-64 text: 256 such characters in a row never come out of a cipher
# or of deflate (the odds are below 1 in 10^150), and any plain copy is full of them.
# Windows of 256 bytes every KiB are looked at, so any clear piece of 1,280 bytes or more is seen.
BASE64 = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/\n"
WINDOW, STEP = 256, 1024
ZIP_HEADER = re.compile(re.escape(b"PK\x03\x04") + b".{26}" + re.escape(NAME.encode()), re.S)


def make_content(path, mib, rng):
    with open(path, "wb") as out:
        for _ in range(mib):
            raw = rng.randbytes(3 * 1024 * 1024 // 4)
            out.write(base64.b64encode(raw)[: 1024 * 1024 - 1] + b"\n")


def clear_text(path):
    with open(path, "rb") as f:
        data = f.read()
    if ZIP_HEADER.search(data) is not None:
        return True
    return any(not data[at:at + WINDOW].translate(None, BASE64) for at in range(0, len(data) - WINDOW + 1, STEP))


def own(rel, decrypting):
    top = rel.split("/")[0]
    if decrypting:
        return top in (NAME, CONTAINER) or top.startswith(".zelvane-unzip-")
    return top in (NAME, CONTAINER)


def leftovers(folder, decrypting):
    found = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if not own(rel, decrypting) and clear_text(path):
                found.append((rel, os.path.getsize(path)))
    return found


def run(probe, args, env, cwd):
    return subprocess.Popen([probe] + args, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def main():
    probe = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    mib = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    rng = random.Random(4141)
    top = tempfile.mkdtemp(prefix="zelvane-kills-")
    try:
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(top, "state"))
        source = os.path.join(top, NAME)
        make_content(source, mib, rng)
        work = os.path.join(top, "run")

        def fresh(decrypting):
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work)
            if decrypting:
                shutil.copy(container, os.path.join(work, CONTAINER))
            else:
                shutil.copy(source, os.path.join(work, NAME))
            if decrypting:
                return ["move-decrypt", os.path.join(work, CONTAINER), KEY]
            return ["move-encrypt", os.path.join(work, NAME), KEY]

        # A whole run of each, timed, and the container the decrypts start from.
        whole = {}
        for decrypting in (False, True):
            if decrypting:
                container = os.path.join(top, CONTAINER)
            args = fresh(decrypting)
            start = time.monotonic()
            if run(probe, args, env, work).wait() != 0:
                sys.exit("the probe failed a whole run")
            whole[decrypting] = time.monotonic() - start
            if not decrypting:
                shutil.copy(os.path.join(work, CONTAINER), os.path.join(top, CONTAINER))
        print(f"whole encrypt {whole[False]:.1f} s, whole decrypt {whole[True]:.1f} s, {mib} MiB")

        counts = {False: [0, 0, 0], True: [0, 0, 0]}  # runs, clear before the sweep, after it
        for i in range(runs):
            decrypting = i % 2 == 1
            args = fresh(decrypting)
            proc = run(probe, args, env, work)
            delay = rng.uniform(0.0, whole[decrypting])
            time.sleep(delay)
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            before = leftovers(work, decrypting)
            subprocess.run([probe, "sweep"], env=env, cwd=top, stdout=subprocess.DEVNULL, check=True)
            after = leftovers(work, decrypting)
            c = counts[decrypting]
            c[0] += 1
            c[1] += bool(before)
            c[2] += bool(after)
            what = "decrypt" if decrypting else "encrypt"
            print(f"run {i + 1:2} {what} killed at {delay:5.2f} s: "
                  f"clear text left {before or 'none'}; after the sweep {after or 'none'}")
        for decrypting, (n, before, after) in counts.items():
            what = "decrypt" if decrypting else "encrypt"
            print(f"{what}: {n} kills, {before} left clear text, {after} after the next start's sweep")
        total = sum(c[1] + c[2] for c in counts.values())
        sys.exit(1 if total else 0)
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
