#!/usr/bin/env python3
"""Synthesises the game's sound effects into content/audio/: mono, 22 050 Hz WAV files in 8-bit
mu-law (half the bytes of 16-bit PCM, with its quiet detail kept), each a fraction of a second.
Short, soft and bright; nothing harsh, everything under the haptics.

Every sound is set to the loudness of its kind (KINDS), raised or lowered, so the mix is made
here and not by ear at each play: the completion fanfare is the loudest, footsteps the softest.
Loudness is measured as broadcast meters measure integrated loudness (K-weighting, an absolute
gate at -70 LUFS and a relative gate 10 LU under the gated mean), on 100 ms blocks instead of
400 ms because the clips last 0.04-0.6 s; a clip shorter than a block counts as one block with
silence after it, so a click reads quieter than a tone as long as a block. No sample goes above
PEAK_CEILING. --loudness prints each sound's kind, target, loudness and peak.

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


def lowpass(part, hz, poles=2):
    """`poles` one-pole low-passes in a row at `hz`: a gentle slope that takes the hiss off."""
    k = 1 - math.exp(-TAU * hz / RATE)
    for _ in range(poles):
        y, out = 0.0, []
        for v in part:
            y += k * (v - y)
            out.append(y)
        part = out
    return part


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
    """An enemy knocked off: a crunch, a falling pop under it. Riders fly off with the obstacle's
    hit too, so the crunch keeps under 3 kHz like the hit."""
    return mix((0.8, lowpass(noise_burst(0.14, 0.001, 0.035, 0.45, 3), 3000)),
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
    """Running into an obstacle: a hollow knock felt more than heard, a falling body under a
    short, dull crack. It plays together with the game-over sting, so it keeps out of the top
    (nothing much above 2 kHz) and is over in an eighth of a second."""
    body = tone(lambda t: 150 - 220 * t, 0.13, 0.001, 0.032, ((1, 1.0), (2.3, 0.2)))
    crack = lowpass(noise_burst(0.05, 0.0005, 0.009, 0.6, 7), 1800)
    return lowpass(mix((0.6, body), (1.2, crack)), 2600, poles=1)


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
    """The game over: a low sting sliding down. It sounds with the obstacle's knock, so it
    comes in just after the knock's crack instead of piling its own attack onto it."""
    return delayed(0.09, mix((0.4, tone(lambda t: 220 * 2 ** (-t / 0.5), 0.4, 0.012, 0.12, ((1, 1.0), (2, 0.35), (3, 0.15)))),
                             (0.25, tone(lambda t: 233 * 2 ** (-t / 0.5), 0.4, 0.012, 0.1))))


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


# The music's instruments: one note each, at the root content/audio/music.json gives it; the
# game's sequencer plays the song's patterns with them, at the pitch of each note.

def music_bass():
    """A round plucked bass on C3, bright enough in its second and third harmonics to be heard
    on a phone's speaker."""
    return lowpass(tone(lambda t: 130.81, 0.4, 0.004, 0.16, ((1, 1.0), (2, 0.45), (3, 0.2), (4, 0.08))), 1800)


def music_keys():
    """A soft electric piano on C4, for the chords."""
    return mix((0.7, tone(lambda t: 261.63, 0.7, 0.006, 0.32, ((1, 1.0), (2, 0.22), (3, 0.06)))),
               (0.08, tone(lambda t: 261.63 * 7.0, 0.7, 0.002, 0.05)))


def music_pluck():
    """A square-ish pluck on C5 with its top taken off, for arpeggios and tunes."""
    return lowpass(tone(lambda t: 523.25, 0.3, 0.002, 0.08, ((1, 1.0), (3, 0.3), (5, 0.15), (7, 0.08))), 3200)


def music_kick():
    """A soft kick: a falling sine with a short click on top."""
    return mix((0.9, tone(lambda t: 45 + 100 * math.exp(-t / 0.03), 0.16, 0.001, 0.06)),
               (0.1, lowpass(noise_burst(0.01, 0.0002, 0.002, 0.8, 20), 3000)))


def music_snare():
    """A light snare: a short body under a burst of noise."""
    return mix((0.35, tone(lambda t: 190, 0.14, 0.001, 0.03)),
               (0.6, lowpass(noise_burst(0.14, 0.0005, 0.04, 0.9, 21), 5000)))


def music_hat():
    """A closed hat: high noise, over in a few hundredths of a second."""
    noise = noise_burst(0.05, 0.0003, 0.012, 1.0, 22)
    low = lowpass(noise, 4000, poles=1)
    return [a - b for a, b in zip(noise, low)]


SOUNDS = {f.__name__: f for f in (tap, step, grab, knock, bricks, diamond, jump, land, hit, tile, complete,
                                  gameover, tick, reward, panel)}
SOUNDS.update({f.__name__.replace("_", "-"): f for f in (music_bass, music_keys, music_pluck, music_kick, music_snare,
                                                         music_hat)})


# Each sound's kind, and each kind's loudness [Units: LUFS as measured by loudness()]. The
# fanfare tops the level; the game-over sting and the count-up's last chime come next, under
# it; the moments of play sit in the middle and what repeats all the time (steps, grabs, ticks)
# sits low, so that a burst of it never covers a moment.
KINDS = {
    "fanfare": -13.0,   # the level complete
    "sting": -18.0,     # the game over
    "reward": -18.5,    # the count-up's last landing: a chime, under the fanfare it follows
    "impact": -19.0,    # hit, landing, knock-off
    "pickup": -19.0,    # a diamond
    "ui": -21.0,        # buttons, ticks, tiles
    "swell": -23.0,     # a panel coming in, soft under its own moment
    "motion": -22.0,    # the jump's whoosh, bricks tumbling
    "grab": -22.0,      # a rider climbing on: up to dozens a level
    "footstep": -26.0,  # felt more than heard
    "music": -20.0,     # one instrument's note; the song's volumes put the music well under this
}
SOUND_KIND = {
    "tap": "ui", "step": "footstep", "grab": "grab", "knock": "impact", "bricks": "motion", "diamond": "pickup",
    "jump": "motion", "land": "impact", "hit": "impact", "tile": "ui", "complete": "fanfare", "gameover": "sting",
    "tick": "ui", "reward": "reward", "panel": "swell",
    "music-bass": "music", "music-keys": "music", "music-pluck": "music", "music-kick": "music",
    "music-snare": "music", "music-hat": "music",
}
LOUDNESS_TOLERANCE = 0.5  # [Units: LU] how far the written file may read from its target
PEAK_CEILING = 0.89       # [Units: full scale] -1 dBFS: mu-law's top step stays unused
LOUDNESS_BLOCK, LOUDNESS_HOP = 0.1, 0.025  # [Units: s]


def biquad(part, b, a):
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in part:
        y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def k_weighted(part, rate=RATE):
    """The K-weighting of loudness meters: a +4 dB shelf above about 1.7 kHz (the head's effect),
    then a high-pass at 38 Hz, both designed for `rate` from their analogue prototypes."""
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain_db / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = biquad(part, [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
                   [2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    return biquad(shelf, [1.0, -2.0, 1.0], [2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])


def loudness(part, rate=RATE):
    """Integrated loudness [Units: LUFS] over 100 ms blocks (see the top of this file)."""
    n, hop = round(LOUDNESS_BLOCK * rate), round(LOUDNESS_HOP * rate)
    weighted = k_weighted(list(part) + [0.0] * max(0, n - len(part)), rate)
    sums = [0.0]
    for v in weighted:
        sums.append(sums[-1] + v * v)
    blocks = [(sums[i + n] - sums[i]) / n for i in range(0, len(weighted) - n + 1, hop)]

    def lufs(power):
        return -0.691 + 10 * math.log10(power) if power > 0 else -math.inf

    def mean(values):
        return sum(values) / len(values) if values else 0.0
    loud = [b for b in blocks if lufs(b) > -70]
    relative = lufs(mean(loud)) - 10
    return lufs(mean([b for b in loud if lufs(b) > relative]))


MULAW_BIAS, MULAW_CLIP = 0x84, 32635


def mulaw(sample):
    """G.711 mu-law of one 16-bit sample."""
    sign = 0x80 if sample < 0 else 0
    magnitude = min(abs(sample), MULAW_CLIP) + MULAW_BIAS
    exponent = max(0, magnitude.bit_length() - 8)
    mantissa = (magnitude >> (exponent + 3)) & 0x0F
    return ~(sign | (exponent << 4) | mantissa) & 0xFF


def unmulaw(byte):
    """The 16-bit sample a mu-law byte stands for, as the game decodes it."""
    u = ~byte & 0xFF
    magnitude = (((u & 0x0F) << 3) + MULAW_BIAS) << ((u >> 4) & 0x07)
    return -(magnitude - MULAW_BIAS) if u & 0x80 else magnitude - MULAW_BIAS


def decode(data):
    """A file's samples as the game hears them, in full scale."""
    return [unmulaw(b) / 32768 for b in data]


def quantise(part, gain):
    return bytes(mulaw(max(-32768, min(32767, round(v * gain * 32767)))) for v in part)


def encode(name, part):
    """The clip at its kind's loudness, measured on what the file will hold: mu-law's steps move
    the loudness a little, so the gain is set, measured back, and set once more."""
    target = KINDS[SOUND_KIND[name]]
    part = fade_tail(part)
    gain = 10 ** ((target - loudness(part)) / 20)
    for _ in range(2):
        gain *= 10 ** ((target - loudness(decode(quantise(part, gain)))) / 20)
    peak = max(abs(v) for v in part) * gain
    if peak > PEAK_CEILING:
        raise SystemExit(f"make-sounds: {name} would peak at {20 * math.log10(peak):.1f} dBFS to reach its "
                         f"{SOUND_KIND[name]} loudness of {target} LUFS (ceiling {20 * math.log10(PEAK_CEILING):.1f}); "
                         f"make its shape less peaky or its kind quieter")
    return quantise(part, gain)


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
    parser.add_argument("--loudness", action="store_true", help="print each sound's kind, target, loudness and peak")
    args = parser.parse_args()
    OUT.mkdir(parents=True, exist_ok=True)
    total_raw = total_gz = 0
    for name, make in SOUNDS.items():
        data = encode(name, make())
        path = write(name, data)
        if args.loudness:
            heard = decode(data)
            peak = 20 * math.log10(max(abs(v) for v in heard))
            print(f"{name:10} {SOUND_KIND[name]:9} target {KINDS[SOUND_KIND[name]]:6.1f}  loudness {loudness(heard):6.1f} LUFS"
                  f"  peak {peak:5.1f} dBFS")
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
