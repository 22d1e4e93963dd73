#!/usr/bin/env python3
"""Writes resources/notice.wav, the chime that an alarm plays: two bell-like notes, a major
third apart, synthesised here from sine partials with an exponential decay. Mono, 16-bit,
22050 Hz, about 0.9 s. The output is deterministic, so running this again changes nothing.

Usage: tools/make_notice_wav.py [output path]
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
PEAK = 0.45  # of full scale: a notice, not an alarm siren

# (start in seconds, fundamental in Hz, length in seconds)
NOTES = [(0.00, 1318.51, 0.55), (0.18, 1046.50, 0.72)]
# Bell partials: (frequency ratio, relative amplitude, decay rate per second)
PARTIALS = [(1.0, 1.0, 6.0), (2.0, 0.35, 9.0), (2.76, 0.18, 12.0), (5.4, 0.06, 18.0)]
ATTACK = 0.004  # seconds of fade-in, so that the note starts without a click


def sample(t):
    value = 0.0
    for start, freq, length in NOTES:
        u = t - start
        if u < 0 or u > length:
            continue
        # Fade the last 10 ms out, so that the end is silent rather than a cut.
        envelope = min(1.0, u / ATTACK) * min(1.0, (length - u) / 0.01)
        for ratio, amp, decay in PARTIALS:
            value += amp * math.exp(-decay * u) * envelope * math.sin(2 * math.pi * freq * ratio * u)
    return value


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "notice.wav"
    length = max(start + dur for start, _, dur in NOTES)
    raw = [sample(i / RATE) for i in range(int(length * RATE))]
    scale = PEAK / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", round(v * scale * 32767)) for v in raw)
    with wave.open(str(out), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main()
