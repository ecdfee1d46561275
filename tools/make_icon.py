#!/usr/bin/env python3
"""Draws the application icon, resources/icon_1024.png: a 1024 x 1024 RGBA PNG.

A dark rounded tile with a violet-to-amber gradient ring and one cycle of a
phase-distorted sawtooth drawn across it. Uses only the standard library, so
the picture is the same byte for byte on every machine:

    python3 tools/make_icon.py [output.png]
"""
import math
import os
import struct
import sys
import zlib

SIZE = 1024
CORNER_RADIUS = 200.0
TILE_INSET = 32.0
RING_RADIUS = 330.0
RING_WIDTH = 22.0
WAVE_WIDTH = 26.0
WAVE_HALF_SPAN = 300.0
WAVE_AMPLITUDE = 190.0
DISTORTION = 0.82          # how far the phase is bent towards the cycle start
BACKGROUND_TOP = (24, 22, 34)
BACKGROUND_BOTTOM = (12, 11, 18)
RING_FROM = (140, 92, 255)
RING_TO = (255, 170, 60)
WAVE_COLOUR = (240, 236, 250)


def rounded_box_coverage(x, y):
    """Anti-aliased coverage of the rounded tile at pixel centre (x, y)."""
    lo, hi = TILE_INSET, SIZE - TILE_INSET
    cx = min(max(x, lo + CORNER_RADIUS), hi - CORNER_RADIUS)
    cy = min(max(y, lo + CORNER_RADIUS), hi - CORNER_RADIUS)
    d = math.hypot(x - cx, y - cy) - CORNER_RADIUS
    if x < lo or x > hi or y < lo or y > hi:
        d = max(d, lo - x, x - hi, lo - y, y - hi)
    return min(max(0.5 - d, 0.0), 1.0)


def distorted_saw(t):
    """One cycle of a cosine read through a bent phase: the waveshape of the synth."""
    knee = 0.5 * (1.0 - DISTORTION)
    phase = 0.5 * t / knee if t < knee else 0.5 + 0.5 * (t - knee) / (1.0 - knee)
    return math.cos(2.0 * math.pi * phase)


def wave_points():
    points = []
    steps = 600
    for i in range(steps + 1):
        t = i / steps
        x = SIZE / 2 - WAVE_HALF_SPAN + 2 * WAVE_HALF_SPAN * t
        y = SIZE / 2 - WAVE_AMPLITUDE * distorted_saw(t)
        points.append((x, y))
    return points


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def render():
    points = wave_points()
    segments = list(zip(points, points[1:]))
    # Bucket the wave's segments by row band so each pixel checks only a few.
    band = 16
    buckets = {}
    reach = WAVE_WIDTH / 2 + 2
    for seg in segments:
        y0 = min(seg[0][1], seg[1][1]) - reach
        y1 = max(seg[0][1], seg[1][1]) + reach
        for k in range(int(y0 // band), int(y1 // band) + 1):
            buckets.setdefault(k, []).append(seg)

    rows = []
    centre = SIZE / 2
    for j in range(SIZE):
        py = j + 0.5
        row = bytearray([0])  # filter type: none
        near = buckets.get(int(py // band), [])
        for i in range(SIZE):
            px = i + 0.5
            alpha = rounded_box_coverage(px, py)
            if alpha <= 0.0:
                row += b"\0\0\0\0"
                continue
            colour = mix(BACKGROUND_TOP, BACKGROUND_BOTTOM, py / SIZE)

            r = math.hypot(px - centre, py - centre)
            ring = min(max(RING_WIDTH / 2 + 0.5 - abs(r - RING_RADIUS), 0.0), 1.0)
            if ring > 0.0:
                angle = (math.atan2(py - centre, px - centre) + math.pi) / (2 * math.pi)
                shade = 0.5 - 0.5 * math.cos(2 * math.pi * angle)
                colour = mix(colour, mix(RING_FROM, RING_TO, shade), ring)

            if abs(px - centre) <= WAVE_HALF_SPAN + WAVE_WIDTH and near:
                d = min(segment_distance(px, py, a, b) for a, b in near)
                stroke = min(max(WAVE_WIDTH / 2 + 0.5 - d, 0.0), 1.0)
                if stroke > 0.0:
                    colour = mix(colour, WAVE_COLOUR, stroke)

            row += bytes((int(round(colour[0])), int(round(colour[1])), int(round(colour[2])),
                          int(round(alpha * 255))))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, pixels):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) \
        + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "icon_1024.png")
    write_png(out, render())
