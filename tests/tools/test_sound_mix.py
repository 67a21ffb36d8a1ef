"""The sound effects as the game reads them from content/audio: the loudness meter of
tools/make-sounds.py against signals whose loudness is known, every committed clip at its kind's
loudness and under the peak ceiling, the fanfare the loudest of all, and the obstacle's hit
shaped to be felt, not heard as hiss."""
import importlib.util
import math
import os
import struct
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
AUDIO = os.path.join(ROOT, "content", "audio")


def load_make_sounds():
    spec = importlib.util.spec_from_file_location("make_sounds", os.path.join(ROOT, "tools", "make-sounds.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


SOUNDS = load_make_sounds()
RATE = SOUNDS.RATE


def read_clip(path):
    """The samples of a mu-law WAV file (the format make-sounds writes), in full scale."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    at = 12
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if tag == b"fmt ":
            code, channels, rate = struct.unpack("<HHI", data[at + 8:at + 16])
            if (code, channels, rate) != (7, 1, RATE):
                raise ValueError(f"{path}: format {code}, {channels} channels, {rate} Hz; make-sounds writes mono mu-law")
        if tag == b"data":
            return SOUNDS.decode(data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def sine(freq, amplitude, seconds):
    return [amplitude * math.sin(2 * math.pi * freq * i / RATE) for i in range(int(seconds * RATE))]


def high_passed(part, freq):
    """A second-order high-pass (the audio EQ cookbook's) at `freq`, Q 0.707."""
    w = 2 * math.pi * freq / RATE
    alpha = math.sin(w) / (2 * 0.7071)
    a0 = 1 + alpha
    b = [(1 + math.cos(w)) / 2 / a0, -(1 + math.cos(w)) / a0, (1 + math.cos(w)) / 2 / a0]
    return SOUNDS.biquad(part, b, [-2 * math.cos(w) / a0, (1 - alpha) / a0])


def energy(part):
    return sum(v * v for v in part)


class LoudnessMeter(unittest.TestCase):
    def test_reads_signals_of_known_loudness(self):
        # A 997 Hz sine reads its mean square in dB, less 3.01 (the meter's calibration tone);
        # silence after a sound and quiet tails under the relative gate do not pull it down.
        cases = [
            ("a full-scale 997 Hz sine", sine(997, 1.0, 1.0), -3.01),
            ("a 997 Hz sine at a tenth", sine(997, 0.1, 1.0), -23.01),
            ("the same with a second of silence after it", sine(997, 0.1, 1.0) + [0.0] * RATE, -23.01),
            ("with a quiet tail 30 dB under it", sine(997, 0.1, 1.0) + sine(997, 0.00316, 1.0), -23.01),
            # Weighted as the ear hears: the high shelf adds about 4 dB at 6 kHz (3.3 more than at
            # 997 Hz), the low cut takes 4 dB off at 50 Hz.
            ("a 6 kHz sine at a tenth", sine(6000, 0.1, 1.0), -19.7),
            ("a 50 Hz sine at a tenth", sine(50, 0.1, 1.0), -27.6),
        ]
        for what, part, expected in cases:
            with self.subTest(what):
                self.assertAlmostEqual(SOUNDS.loudness(part), expected, delta=0.3)

    def test_a_click_shorter_than_a_block_reads_quieter_than_a_tone_as_loud(self):
        click = sine(997, 0.5, 0.01)
        self.assertAlmostEqual(SOUNDS.loudness(click), SOUNDS.loudness(sine(997, 0.5, 0.5)) - 10, delta=0.5)


class CommittedClips(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        names = sorted(f[:-4] for f in os.listdir(AUDIO) if f.endswith(".wav"))
        cls.clips = {name: read_clip(os.path.join(AUDIO, name + ".wav")) for name in names}
        cls.loudness = {name: SOUNDS.loudness(clip) for name, clip in cls.clips.items()}

    def test_every_clip_has_a_kind_and_sits_at_its_loudness_under_the_ceiling(self):
        self.assertIn("complete", self.clips)
        for name, clip in self.clips.items():
            with self.subTest(name):
                self.assertIn(name, SOUNDS.SOUND_KIND, f"{name}.wav is not made by make-sounds or has no kind")
                target = SOUNDS.KINDS[SOUNDS.SOUND_KIND[name]]
                self.assertAlmostEqual(self.loudness[name], target, delta=SOUNDS.LOUDNESS_TOLERANCE,
                                       msg=f"{name}: {self.loudness[name]:.1f} LUFS, its kind's target {target}")
                self.assertLessEqual(max(abs(v) for v in clip), SOUNDS.PEAK_CEILING + 1e-3)

    def test_the_fanfare_is_the_loudest(self):
        loudest = max(self.loudness, key=self.loudness.get)
        self.assertEqual(loudest, "complete", {n: round(v, 1) for n, v in self.loudness.items()})
        others = max(v for n, v in self.loudness.items() if n != "complete")
        self.assertGreaterEqual(self.loudness["complete"] - others, 3, "by a margin a player hears")

    def test_the_hit_is_short_dull_and_with_the_game_over_stays_under_the_fanfare(self):
        hit, sting = self.clips["hit"], self.clips["gameover"]
        self.assertLessEqual(len(hit) / RATE, 0.15)
        # What sounds at a game over (the hit, riders knocked off, the sting) keeps out of the top.
        for name in ("hit", "knock", "gameover"):
            with self.subTest(name):
                clip = self.clips[name]
                self.assertLess(energy(high_passed(clip, 4000)) / energy(clip), 0.01, "under 1 % of its energy above 4 kHz")
        # They start in the same frame: together, under the fanfare and clear of full scale.
        together = [a + b for a, b in zip(hit + [0.0] * len(sting), sting + [0.0] * len(hit))]
        self.assertLess(SOUNDS.loudness(together), self.loudness["complete"] - 3)
        self.assertLess(max(abs(v) for v in together), 10 ** (-1 / 20))


if __name__ == "__main__":
    unittest.main()
