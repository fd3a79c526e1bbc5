#!/usr/bin/env python3
"""Meshes of the real Lyapunov field written by kestrova-render --mesh, read back as a viewer
would: the PLY, coloured, and the STL of one small volume are closed, with normals of unit length
and the same triangles; the same bytes come from one thread or several, and from the volume's
float64 slabs rendered as bands, stitched and meshed with --volume-from."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "space"))
from mesh_files_test import read_ply, read_stl  # noqa: E402

VIEW = ["--volume", "28x24x20", "--c", "2.5:4", "--a", "2.2:4", "--sequence", "BCABA",
        "--iterations", "64", "--warm-up", "16"]


def mesh(render, folder, name, *extra):
    path = os.path.join(folder, name)
    subprocess.run([render, "--mesh", *VIEW, *extra, path], check=True, capture_output=True)
    return path


def ply_counts(path):
    data = open(path, "rb").read()
    header = data[:data.index(b"end_header\n")].decode("ascii").splitlines()
    counts = {line.split()[1]: int(line.split()[2]) for line in header
              if line.startswith("element ")}
    return counts["vertex"], counts["face"]


def main():
    render = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        one = mesh(render, folder, "one.ply", "--threads", "1", "--vertex-colours")
        many = mesh(render, folder, "many.ply", "--threads", "5", "--vertex-colours")
        assert open(one, "rb").read() == open(many, "rb").read(), "threads changed the mesh"
        vertices, triangles = ply_counts(one)
        assert triangles > 500, triangles
        read_ply(one, vertices, triangles, True)
        plain = mesh(render, folder, "plain.ply")
        read_ply(plain, vertices, triangles, False)
        read_stl(mesh(render, folder, "mesh.stl"), triangles)

        bands = []
        for band in ("2/3", "0/3", "1/3"):
            bands.append(os.path.join(folder, f"slab-{band[0]}.npy"))
            subprocess.run([render, *VIEW, "--exponent-type", "float64", "--band", band,
                            bands[-1]], check=True, capture_output=True)
        whole = os.path.join(folder, "whole.npy")
        subprocess.run([render, "--stitch", whole, *bands], check=True, capture_output=True)
        slabs = mesh(render, folder, "slabs.ply", "--volume-from", whole)
        assert open(slabs, "rb").read() == open(plain, "rb").read(), "the slabs' mesh differs"
    print(f"read back: {vertices} vertices, {triangles} triangles")


if __name__ == "__main__":
    main()
