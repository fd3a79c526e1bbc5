#!/usr/bin/env python3
"""The PNGs kestrova-render writes, decoded by nothing but Python's zlib and the PNG rules: each
chunk's CRC, one zlib stream across the IDAT chunks with its Adler-32, every row's filter, and the
palette, give the pixels of the same view written as PGM."""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

RENDER = sys.argv[1]


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        yield kind, body
        at += 12 + length


def unfilter(kind, row, prior, bpp):
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - bpp] if i >= bpp else 0
        up = prior[i]
        corner = prior[i - bpp] if i >= bpp else 0
        if kind == 1:
            guess = left
        elif kind == 2:
            guess = up
        elif kind == 3:
            guess = (left + up) // 2
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
        else:
            assert kind == 0, f"unknown filter {kind}"
            guess = 0
        out[i] = (out[i] + guess) & 0xFF
    return out


def decode_png(data):
    """The width, the height, the channels and the pixels, a palette's indices replaced by its
    colours."""
    stream = b""
    palette = None
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            stream += body
    inflater = zlib.decompressobj()
    raw = inflater.decompress(stream)
    assert inflater.eof and inflater.unused_data == b"", "the zlib stream does not end the data"
    bpp = {0: 1, 2: 3, 3: 1}[colour_type]
    row_bytes = width * bpp
    assert len(raw) == height * (row_bytes + 1)
    prior = bytearray(row_bytes)
    pixels = bytearray()
    for y in range(height):
        start = y * (row_bytes + 1)
        prior = unfilter(raw[start], raw[start + 1 : start + 1 + row_bytes], prior, bpp)
        pixels += prior
    if colour_type == 3:
        assert palette is not None, "a palette image without PLTE"
        pixels = b"".join(palette[3 * i : 3 * i + 3] for i in pixels)
        return width, height, 3, bytes(pixels), colour_type
    return width, height, bpp, bytes(pixels), colour_type


def decode_pgm(data):
    header, _, rest = data.partition(b"\n255\n")
    width, height = map(int, header.split()[1:3])
    return width, height, rest


def render(args, path):
    subprocess.run([RENDER, "--quiet", *args, path], check=True)
    with open(path, "rb") as f:
        return f.read()


# Each view as PNG, of the colour type it must be written in, against its PGM: the grey image of
# the colours, or the slots; a band against its rows of the whole view's PGM. 700 wide cuts 400
# rows into several segments.
CASES = [
    (["--size", "700x400", "--threads", "3"], 3),
    (["--size", "700x400", "--palette", "1", "--iterations", "64"], 3),
    (["--size", "130x90", "--supersample", "2", "--palette", "1"], 2),
    (["--size", "300x500", "--slots", "--threads", "2"], 0),
    (["--size", "41x700", "--band", "1/3"], 3),
    (["--size", "900x300", "--band", "1/2", "--threads", "5"], 3),
]

failures = 0
with tempfile.TemporaryDirectory() as scratch:
    for args, expected_type in CASES:
        width, height, channels, pixels, colour_type = decode_png(
            render(args, os.path.join(scratch, "v.png"))
        )
        whole = args[:]
        if "--band" in whole:
            at = whole.index("--band")
            band, count = map(int, whole[at + 1].split("/"))
            del whole[at : at + 2]
        grey = decode_pgm(render(whole + ["--format", "pgm"], os.path.join(scratch, "v.pgm")))
        if "--band" in args:
            first, end = grey[1] * band // count, grey[1] * (band + 1) // count
            grey = (grey[0], end - first, grey[2][first * grey[0] : end * grey[0]])
        if (width, height, colour_type) != (grey[0], grey[1], expected_type):
            print(f"{args}: {width}x{height} in colour type {colour_type}, not "
                  f"{grey[0]}x{grey[1]} in colour type {expected_type}")
            failures += 1
        elif any(pixels[c::channels] != grey[2] for c in range(channels)):
            print(f"{args}: the pixels are not those of the PGM")
            failures += 1
sys.exit(1 if failures else 0)
