#!/usr/bin/env python3
"""Reads the PLY and STL files of a ball with struct alone, as a viewer would: the counts, every
edge in exactly two triangles taken in opposite directions, and normals of unit length."""

import math
import struct
import subprocess
import sys
import tempfile
from collections import Counter


def check_closed(triangles, name):
    directed = Counter()
    for t in triangles:
        for q in range(3):
            directed[(t[q], t[(q + 1) % 3])] += 1
    for (p, q), uses in directed.items():
        assert uses == 1, f"{name}: edge {p}-{q} taken {uses} times one way"
        assert directed[(q, p)] == 1, f"{name}: edge {p}-{q} has no triangle on its other side"


def check_unit(normal, name):
    length = math.sqrt(sum(x * x for x in normal))
    assert abs(length - 1) < 1e-6, f"{name}: a normal of length {length}"


def read_ply(path, vertices, triangles, coloured):
    data = open(path, "rb").read()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    header = data[:end].decode("ascii").splitlines()
    assert header[0] == "ply" and header[1] == "format binary_little_endian 1.0", header[:2]
    assert f"element vertex {vertices}" in header and f"element face {triangles}" in header, header
    assert ("property uchar red" in header) == coloured
    vertex_format = "<6f3B" if coloured else "<6f"
    size = struct.calcsize(vertex_format)
    at = end
    for _ in range(vertices):
        fields = struct.unpack_from(vertex_format, data, at)
        check_unit(fields[3:6], path)
        at += size
    faces = []
    for _ in range(triangles):
        count, *indices = struct.unpack_from("<B3I", data, at)
        assert count == 3 and all(i < vertices for i in indices), (count, indices)
        faces.append(tuple(indices))
        at += 13
    assert at == len(data), f"{path}: {len(data) - at} bytes after the faces"
    check_closed(faces, path)


def read_stl(path, triangles):
    data = open(path, "rb").read()
    assert not data.startswith(b"solid"), "a binary STL that reads as text"
    (count,) = struct.unpack_from("<I", data, 80)
    assert count == triangles and len(data) == 84 + 50 * count, (count, len(data))
    index = {}
    faces = []
    for n in range(count):
        fields = struct.unpack_from("<12fH", data, 84 + 50 * n)
        check_unit(fields[0:3], path)
        corners = [fields[3 + 3 * q: 6 + 3 * q] for q in range(3)]
        # The stated normal is the one the corners' order gives.
        u = [corners[1][i] - corners[0][i] for i in range(3)]
        v = [corners[2][i] - corners[0][i] for i in range(3)]
        cross = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        assert sum(cross[i] * fields[i] for i in range(3)) > 0, f"{path}: facet {n} turned"
        faces.append(tuple(index.setdefault(c, len(index)) for c in corners))
    check_closed(faces, path)


def main():
    with tempfile.TemporaryDirectory() as folder:
        counts = subprocess.run([sys.argv[1], folder], check=True, capture_output=True, text=True)
        vertices, triangles = (int(x) for x in counts.stdout.split())
        assert triangles > 1000, triangles
        read_ply(f"{folder}/sphere.ply", vertices, triangles, False)
        read_ply(f"{folder}/sphere-colour.ply", vertices, triangles, True)
        read_stl(f"{folder}/sphere.stl", triangles)
    print(f"read back: {vertices} vertices, {triangles} triangles in each file")


if __name__ == "__main__":
    main()
