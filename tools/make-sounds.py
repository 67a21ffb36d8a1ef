#!/usr/bin/env python3
"""Synthesises the game's sound effects into content/audio/: mono, 22 050 Hz WAV files in 8-bit
mu-law (half the bytes of 16-bit PCM, with its quiet detail kept), each a fraction of a second. Short, soft and bright; nothing harsh, everything under the haptics.
The same script always writes the same bytes (the noise is seeded), so the files can be checked
against it. The page downloads these, so they stay small: run with --sizes to see what each
costs gzipped."""
import argparse
import gzip
import math
import pathlib
import random
import struct

OUT = pathlib.Path(__file__).resolve().parent.parent / "content" / "audio"
RATE = 22050
TAU = 2 * math.pi


def samples(seconds):
    return range(int(seconds * RATE))


def envelope(t, attack, decay):
    """A fast rise, then an exponential fall with `decay` seconds to 1/e."""
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-t / decay)


class Noise:
    """Seeded white noise through a one-pole low-pass: `brightness` 0..1 from dull to hiss."""

    def __init__(self, seed, brightness):
        self.rng = random.Random(seed)
        self.k = brightness
        self.y = 0.0

    def next(self):
        self.y += self.k * (self.rng.uniform(-1, 1) - self.y)
        return self.y


def tone(freq_at, seconds, attack, decay, harmonics=((1, 1.0),)):
    """A tone whose frequency follows freq_at(t), with a few harmonics (multiple, weight)."""
    out, phase = [], 0.0
    for i in samples(seconds):
        t = i / RATE
        phase += TAU * freq_at(t) / RATE
        v = sum(w * math.sin(phase * m) for m, w in harmonics)
        out.append(v * envelope(t, attack, decay))
    return out


def noise_burst(seconds, attack, decay, brightness, seed):
    n = Noise(seed, brightness)
    return [n.next() * envelope(i / RATE, attack, decay) for i in samples(seconds)]


def mix(*parts):
    length = max(len(p) for _, p in parts)
    out = [0.0] * length
    for gain, part in parts:
        for i, v in enumerate(part):
            out[i] += gain * v
    return out


def delayed(seconds, part):
    return [0.0] * int(seconds * RATE) + part


def fade_tail(part, seconds=0.01):
    """Ends every clip at silence, so a clip cut short never clicks."""
    n = min(len(part), int(seconds * RATE))
    for i in range(n):
        part[len(part) - 1 - i] *= i / n
    return part


# The effects, by the name the game plays them by.

def tap():
    """A button: a short, soft click-pop."""
    return mix((0.5, tone(lambda t: 1400 - 4000 * t, 0.05, 0.001, 0.012)),
               (0.15, noise_burst(0.02, 0.0005, 0.004, 0.6, 1)))


def step():
    """One footstep: a muffled thud, felt more than heard."""
    return mix((0.45, tone(lambda t: 110 - 300 * t, 0.07, 0.002, 0.018)),
               (0.25, noise_burst(0.05, 0.001, 0.010, 0.15, 2)))


def grab():
    """An enemy grabbing on: a bubbly pop rising in pitch."""
    return tone(lambda t: 300 + 2600 * t, 0.11, 0.002, 0.035, ((1, 1.0), (2, 0.25)))


def knock():
    """An enemy knocked off: a crunch, a falling pop under it."""
    return mix((0.55, noise_burst(0.14, 0.001, 0.035, 0.45, 3)),
               (0.45, tone(lambda t: 420 - 900 * t, 0.14, 0.002, 0.045, ((1, 1.0), (3, 0.3)))))


def bricks():
    """Bricks tumbling: a handful of dull knocks close together."""
    parts = []
    rng = random.Random(4)
    at = 0.0
    for k in range(3):
        f = rng.uniform(180, 320)
        parts.append((0.4 - 0.05 * k, delayed(at, mix((0.6, tone(lambda t, f=f: f - 200 * t, 0.06, 0.001, 0.015)),
                                                      (0.4, noise_burst(0.05, 0.001, 0.012, 0.3, 10 + k))))))
        at += rng.uniform(0.04, 0.075)
    return mix(*parts)


def diamond():
    """A diamond: a bright two-note chime; the game raises its pitch through a streak."""
    bell = ((1, 1.0), (2.76, 0.25), (5.4, 0.08))
    return mix((0.35, tone(lambda t: 1318.5, 0.16, 0.002, 0.05, bell)),
               (0.3, delayed(0.04, tone(lambda t: 1975.5, 0.12, 0.002, 0.04, bell))))


def jump():
    """The jump down: an airy whoosh that rises and falls."""
    n = Noise(5, 0.0)
    out = []
    for i in samples(0.18):
        t = i / RATE
        n.k = 0.08 + 0.5 * math.sin(math.pi * t / 0.18)
        out.append(n.next() * math.sin(math.pi * t / 0.18) ** 2)
    return [0.9 * v for v in out]


def land():
    """The landing that throws the enemies off: a low thump and a soft boom."""
    return mix((0.6, tone(lambda t: 75 - 60 * t, 0.24, 0.002, 0.07)),
               (0.45, noise_burst(0.24, 0.002, 0.06, 0.12, 6)))


def hit():
    """Running into an obstacle: a hard, hollow knock."""
    return mix((0.5, tone(lambda t: 160 - 150 * t, 0.2, 0.001, 0.05, ((1, 1.0), (2.3, 0.4)))),
               (0.4, noise_burst(0.1, 0.0005, 0.022, 0.5, 7)))


def tile():
    """Each multiplier tile passed, and each diamond counted up on the complete panel: a light
    wooden tick (the game raises its pitch along the row and through the count)."""
    return tone(lambda t: 2100, 0.045, 0.0005, 0.008, ((1, 1.0), (1.5, 0.3)))


def complete():
    """The level complete: a short rising fanfare, C E G and a held high C."""
    notes = ((0.0, 523.25, 0.07), (0.08, 659.25, 0.07), (0.16, 783.99, 0.07), (0.24, 1046.5, 0.13))
    voice = ((1, 1.0), (2, 0.3), (3, 0.12))
    return mix(*[(0.3, delayed(at, tone(lambda t, f=f: f * (1 + 0.004 * math.sin(TAU * 6 * t)), 0.27 if at > 0.2 else 0.12,
                                        0.004, d, voice))) for at, f, d in notes])


def gameover():
    """The game over: a low sting sliding down."""
    return mix((0.4, tone(lambda t: 220 * 2 ** (-t / 0.5), 0.4, 0.004, 0.12, ((1, 1.0), (2, 0.35), (3, 0.15)))),
               (0.25, tone(lambda t: 233 * 2 ** (-t / 0.5), 0.4, 0.004, 0.1)))


def tick():
    """One step of a count-up: a short marimba-like pluck on C6. The game plays it at rising
    rates, a semitone (2^(1/12)) or a scale step at a time, so its partials are kept harmonic
    and its pitch clear: a run of ticks reads as a rising scale, not a rising buzz."""
    pluck = ((1, 1.0), (4, 0.18), (2, 0.12))
    return mix((0.8, tone(lambda t: 1046.5, 0.07, 0.0008, 0.016, pluck)),
               (0.05, noise_burst(0.006, 0.0003, 0.0015, 0.7, 11)))


def reward():
    """The count-up's last landing: a bright bell chord (C E G over a high C) that rings out."""
    bell = ((1, 1.0), (2.0, 0.35), (3.01, 0.12), (4.2, 0.05))
    notes = ((0.0, 1046.5, 0.28), (0.012, 1318.5, 0.24), (0.024, 1568.0, 0.22), (0.05, 2093.0, 0.16))
    return mix(*[(0.28, delayed(at, tone(lambda t, f=f: f * (1 + 0.002 * math.sin(TAU * 5 * t)), 0.62 - at, 0.002, d,
                                         bell))) for at, f, d in notes])


def panel():
    """A panel coming in: a soft swell of air that opens up, with a faint chord under it."""
    seconds = 0.32
    n = Noise(12, 0.0)
    air = []
    for i in samples(seconds):
        t = i / RATE
        swell = math.sin(math.pi * min(1.0, t / seconds)) ** 2 * (t / seconds) ** 0.5
        n.k = 0.04 + 0.3 * t / seconds
        air.append(n.next() * swell)
    pad = [math.sin(math.pi * i / len(air)) ** 2 * v for i, v in enumerate(
        mix((0.5, tone(lambda t: 523.25, seconds, 0.0, 10.0)), (0.35, tone(lambda t: 783.99, seconds, 0.0, 10.0))))]
    return mix((1.0, air), (0.12, pad))


SOUNDS = {f.__name__: f for f in (tap, step, grab, knock, bricks, diamond, jump, land, hit, tile, complete,
                                  gameover, tick, reward, panel)}


MULAW_BIAS, MULAW_CLIP = 0x84, 32635


def mulaw(sample):
    """G.711 mu-law of one 16-bit sample."""
    sign = 0x80 if sample < 0 else 0
    magnitude = min(abs(sample), MULAW_CLIP) + MULAW_BIAS
    exponent = max(0, magnitude.bit_length() - 8)
    mantissa = (magnitude >> (exponent + 3)) & 0x0F
    return ~(sign | (exponent << 4) | mantissa) & 0xFF


def encode(part):
    peak = max(1e-9, max(abs(v) for v in part))
    # Loud enough to be heard, never clipped: the quietest mixes are raised to the same peak.
    scale = min(1.0, 0.7 / peak) * 32767
    return bytes(mulaw(max(-32768, min(32767, round(v * scale)))) for v in fade_tail(part))


def write(name, data):
    """A WAVE_FORMAT_MULAW file (format code 7): the fmt chunk, a fact chunk, the samples."""
    fmt = struct.pack("<HHIIHHH", 7, 1, RATE, RATE, 1, 8, 0)
    fact = struct.pack("<I", len(data))
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"fact", fact) + chunk(b"data", data)
    path = OUT / f"{name}.wav"
    path.write_bytes(b"RIFF" + struct.pack("<I", len(body)) + body)
    return path


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", action="store_true", help="print each file's size, raw and gzipped")
    args = parser.parse_args()
    OUT.mkdir(parents=True, exist_ok=True)
    total_raw = total_gz = 0
    for name, make in SOUNDS.items():
        path = write(name, encode(make()))
        raw = path.stat().st_size
        gz = len(gzip.compress(path.read_bytes(), 9, mtime=0))
        total_raw += raw
        total_gz += gz
        if args.sizes:
            print(f"{name:10} {raw / RATE:5.2f} s {raw:7} bytes {gz:7} gzipped")
    if args.sizes:
        print(f"{'total':10}         {total_raw:7} bytes {total_gz:7} gzipped")


if __name__ == "__main__":
    main()
