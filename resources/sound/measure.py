#!/usr/bin/env python3
"""Loudness, peaks and loop seams of the generated waves: measure.py DIR (the generator's output).

For a looped piece the seam is the step from the last sample back to the first; it is set beside
the largest step inside the piece and beside the level just either side of it."""
import math
import pathlib
import sys
import wave

LOOPED = range(101, 112)


def samples(path):
    with wave.open(str(path)) as w:
        width, rate, raw = w.getsampwidth(), w.getframerate(), w.readframes(w.getnframes())
    if width == 1:
        return [(b - 128) / 128.0 for b in raw], rate, 8
    vals = memoryview(raw).cast("h")
    return [v / 32768.0 for v in vals], rate, 16


def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")


def rms(xs):
    return math.sqrt(sum(x * x for x in xs) / len(xs)) if xs else 0.0


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/resources/generated")
    print(f"{'wave':>4} {'bits':>4} {'rate':>5} {'seconds':>8} {'peak dB':>8} {'rms dB':>7}  seam")
    for path in sorted(folder.glob("wave_*.wav")):
        ident = int(path.stem.split("_")[1])
        xs, rate, bits = samples(path)
        peak = max(abs(x) for x in xs)
        line = f"{ident:>4} {bits:>4} {rate:>5} {len(xs) / rate:>8.3f} {db(peak):>8.2f} {db(rms(xs)):>7.2f}  "
        ten = rate // 100
        if ident in LOOPED:
            steps = [abs(b - a) for a, b in zip(xs, xs[1:])]
            seam = abs(xs[0] - xs[-1])
            bend = abs((xs[0] - xs[-1]) - (xs[-1] - xs[-2]))
            bends = max(abs((c - b) - (b - a)) for a, b, c in zip(xs, xs[1:], xs[2:]))
            line += (f"step {seam:.4f} (largest inside {max(steps):.4f}), bend {bend:.4f} (inside {bends:.4f}), "
                     f"level last/first 10 ms {db(rms(xs[-ten:])):.1f}/{db(rms(xs[:ten])):.1f} dB")
        else:
            line += f"first {xs[0]:+.4f} last {xs[-1]:+.4f}, peak of last 10 ms {db(max(abs(x) for x in xs[-ten:])):.1f} dB"
        print(line)


if __name__ == "__main__":
    main()
