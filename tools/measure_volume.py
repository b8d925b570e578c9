#!/usr/bin/python3
"""The window's loudness at a few volumes: a busy game (a drop every 0.9 s) played from a key
script in a window on a virtual X server of its own, its sound written by SDL's disk audio
driver, and for each volume the peak and RMS of the samples that sound (dBFS) and the loudness
of ITU-R BS.1770 (K-weighted, gated as EBU R 128 integrates it, and the loudest 400 ms), in LUFS.

usage: tools/measure_volume.py [BUILD_DIR] [VOLUME ...]   (default build, volumes 100 70 50)
"""
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 48000
SOUNDING = 1 / 1000  # a sample above a thousandth of full scale sounds


def biquad(x, b, a):
    y = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        out = b[0] * v + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weighted(x):
    """BS.1770's two stages, designed for the sample rate: the head's high shelf, the RLB high-pass."""
    gain, f0, q = 3.999843853973347, 1681.974450955533, 0.7071752369554196
    k = math.tan(math.pi * f0 / RATE)
    vh, a0 = 10 ** (gain / 20), 1 + k / q + k * k
    vb = vh ** 0.4996667741545416
    x = biquad(x, [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
               [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / RATE)
    a0 = 1 + k / q + k * k
    return biquad(x, [1, -2, 1], [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])


def lufs(mean_square):
    return -0.691 + 10 * math.log10(mean_square) if mean_square > 0 else -math.inf


def loudness(x):
    """Integrated (absolute gate -70, relative gate -10) and loudest 400 ms block, 75 % overlap."""
    y = k_weighted(x)
    block, hop = int(0.4 * RATE), int(0.1 * RATE)
    blocks = [sum(v * v for v in y[s:s + block]) / block for s in range(0, len(y) - block, hop)]
    gated = [m for m in blocks if lufs(m) > -70]
    if not gated:
        return -math.inf, -math.inf
    relative = lufs(sum(gated) / len(gated)) - 10
    kept = [m for m in gated if lufs(m) > relative]
    return lufs(sum(kept) / len(kept)), max(lufs(m) for m in blocks)


def dbfs(v):
    return 20 * math.log10(v) if v > 0 else -math.inf


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
    volumes = [int(v) for v in sys.argv[2:]] or [100, 70, 50]
    scratch = tempfile.mkdtemp(prefix="palvek-volume-")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        os.close(write_end)
        display = os.read(read_end, 32).decode().strip()
        for name in os.listdir(os.path.join(build, "data")):
            shutil.copy(os.path.join(build, "data", name), scratch)
        keys = os.path.join(scratch, "busy.keys")
        with open(keys, "w") as f:
            f.write("F2 wait 2000 " + "SPACE wait 900 " * 30 + 'ESC wait 500 "AB" ENTER wait 500 x '
                    "wait 500 Y\n")
        print("volume | peak | RMS while sounding | integrated | loudest 400 ms")
        print("---|---|---|---|---")
        for volume in volumes:
            audio = os.path.join(scratch, f"audio-{volume}.raw")
            env = dict(os.environ, DISPLAY=":" + display, SDL_AUDIODRIVER="disk",
                       SDL_DISKAUDIOFILE=audio, XDG_CONFIG_HOME=os.path.join(scratch, "config"))
            for table in ["PALVEK.TOP"]:
                if os.path.exists(os.path.join(scratch, table)):
                    os.remove(os.path.join(scratch, table))
            subprocess.run([os.path.join(build, "palvek"), "--seed", "5", "--volume", str(volume),
                            "--keys", keys, "V"], cwd=scratch, env=env, check=True, timeout=120,
                           stdout=subprocess.DEVNULL)
            samples = array.array("h")
            with open(audio, "rb") as f:
                samples.frombytes(f.read())
            x = [s / 32768 for s in samples]
            sounding = [v for v in x if abs(v) > SOUNDING]
            peak = max((abs(v) for v in x), default=0)
            rms = math.sqrt(sum(v * v for v in sounding) / len(sounding)) if sounding else 0
            integrated, loudest = loudness(x)
            print(f"{volume} | {dbfs(peak):.1f} dBFS | {dbfs(rms):.1f} dBFS | {integrated:.1f} LUFS "
                  f"| {loudest:.1f} LUFS")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
