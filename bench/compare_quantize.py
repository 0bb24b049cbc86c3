#!/usr/bin/env python3
"""Compares dibtool's 24 -> 8-bit reductions with ImageMagick and Pillow.

Each tool runs as a whole process on the same 1920 x 1080 plasma picture
(made by ImageMagick now, into a temporary folder); the script prints the best
wall time of a few runs, the time ratios, and the PSNR of each result against
the original.

Usage: bench/compare_quantize.py [path/to/dibtool]   (default: build-bench/tools/dibtool)
"""
import math
import os
import subprocess
import sys
import tempfile
import time

CONVERT = "/usr/bin/convert"
PYTHON = "/usr/bin/python3"
RUNS = 5


def best_time(cmd):
    best = math.inf
    for _ in range(RUNS):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - t)
    return best


def psnr(original, result):
    from PIL import Image
    a = Image.open(original).convert("RGB").tobytes()
    b = Image.open(result).convert("RGB").tobytes()
    if len(a) != len(b):
        raise SystemExit(f"{result}: size differs from the original")
    # Squared error by a histogram of the differences (plain Python, no numpy).
    diffs = [0] * 511
    for x, y in zip(a, b):
        diffs[x - y + 255] += 1
    se = sum(c * (i - 255) ** 2 for i, c in enumerate(diffs))
    mse = se / len(a)
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    dibtool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-bench", "tools", "dibtool")
    if not os.access(dibtool, os.X_OK):
        raise SystemExit(f"no dibtool at {dibtool} (build it: scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release)")
    with tempfile.TemporaryDirectory(prefix="quellix-quantize-") as tmp:
        src = os.path.join(tmp, "plasma.bmp")
        subprocess.run([CONVERT, "-size", "1920x1080", "-seed", "7", "plasma:fractal", "BMP3:" + src], check=True)
        out = lambda name: os.path.join(tmp, name)
        pil = "from PIL import Image; import sys; Image.open(sys.argv[1]).quantize(256, method={m}).save(sys.argv[2])"
        tools = [
            ("dibtool --high-quality", [dibtool, "convert", src, out("dib_hq.bmp"), "--format", "8", "--high-quality"], out("dib_hq.bmp")),
            ("dibtool (low quality)", [dibtool, "convert", src, out("dib_lq.bmp"), "--format", "8"], out("dib_lq.bmp")),
            ("convert +dither -colors 256", [CONVERT, src, "+dither", "-colors", "256", "BMP3:" + out("im.bmp")], out("im.bmp")),
            ("Pillow quantize median cut", [PYTHON, "-c", pil.format(m=0), src, out("pil_mc.bmp")], out("pil_mc.bmp")),
            ("Pillow quantize fast octree", [PYTHON, "-c", pil.format(m=2), src, out("pil_fo.bmp")], out("pil_fo.bmp")),
            ("python3 + PIL import only", [PYTHON, "-c", "import PIL.Image"], None),
        ]
        times = {}
        print(f"{'tool':32s} {'time':>9s} {'PSNR':>8s}")
        for name, cmd, result in tools:
            times[name] = best_time(cmd)
            q = f"{psnr(src, result):6.2f} dB" if result else ""
            print(f"{name:32s} {times[name] * 1000:7.1f} ms {q}")
        hq, lq = times["dibtool --high-quality"], times["dibtool (low quality)"]
        print()
        print(f"ImageMagick / dibtool high quality: {times['convert +dither -colors 256'] / hq:5.1f} x (target >= 5)")
        print(f"Pillow fast octree / dibtool low quality: {times['Pillow quantize fast octree'] / lq:5.1f} x (target >= 1)")
        print(f"Pillow median cut / dibtool high quality: {times['Pillow quantize median cut'] / hq:5.1f} x")


if __name__ == "__main__":
    main()
