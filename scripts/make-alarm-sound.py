#!/usr/bin/python3
"""Writes the alarm tone: two short rising beeps, 16-bit mono PCM WAV.

Usage: make-alarm-sound.py OUTPUT.wav

The file is a canonical WAV (a 16-byte "fmt " chunk followed by "data"),
the only form the toolkit's sound class accepts.
"""
import math
import struct
import sys
import wave

RATE = 22050
VOLUME = 0.45


def beep(start_hz, end_hz, seconds):
    count = int(RATE * seconds)
    fade = int(RATE * 0.008)  # soft edges: no click at either end
    phase = 0.0
    for i in range(count):
        hz = start_hz + (end_hz - start_hz) * i / count
        phase += 2 * math.pi * hz / RATE
        edge = min(1.0, i / fade, (count - 1 - i) / fade)
        # A little of the third harmonic makes it cut through on small speakers.
        yield edge * (math.sin(phase) + 0.25 * math.sin(3 * phase)) / 1.25


def silence(seconds):
    return (0.0 for _ in range(int(RATE * seconds)))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-alarm-sound.py OUTPUT.wav")
    parts = [beep(880, 1320, 0.18), silence(0.07), beep(880, 1320, 0.18), silence(0.05)]
    frames = bytearray()
    for part in parts:
        for sample in part:
            frames += struct.pack("<h", int(max(-1.0, min(1.0, sample * VOLUME)) * 32767))
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
