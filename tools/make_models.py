#!/usr/bin/env python3
"""Writes the game's models (content/models/*.glb) from the shapes below.

Every model is built from a few low-poly solids (boxes, prisms, cylinders,
tyres with tread, cones, rough spheres), flat shaded, in the game's own axes:
x to the right, y up, z forward, metres. Parts that behaviours turn or switch
(wheels, doors, arms, legs, heads, buckets) are nodes of their own, named as the
game's objects are ("WheelFL"), with their pivot at the node's origin.

The output is the same byte for byte on every run (no clock, no randomness
beyond a seeded generator), so the committed files only change with this file.

    python3 tools/make_models.py [OUT_DIR]    (default: content/models)
"""

import json
import math
import os
import random
import struct
import sys

# --- materials -------------------------------------------------------------------------------------------------

# name -> (base colour RGBA, texture file or None). A material named "Paint" takes
# the colour a scene gives its renderer (the tractor in the shop, a farmer's shirt).
MATERIALS = {
    "Paint": ((0.75, 0.16, 0.12, 1), "painted_metal.png"),
    "Metal": ((0.55, 0.57, 0.6, 1), "painted_metal.png"),
    "Dark": ((0.16, 0.16, 0.17, 1), "painted_metal.png"),
    "Rubber": ((0.1, 0.1, 0.1, 1), None),
    "Rim": ((0.92, 0.74, 0.15, 1), "painted_metal.png"),
    "Glass": ((0.3, 0.45, 0.55, 1), None),
    "Light": ((1.0, 0.95, 0.7, 1), None),
    "Wood": ((0.72, 0.52, 0.33, 1), "wood.png"),
    "DarkWood": ((0.45, 0.3, 0.2, 1), "wood.png"),
    "Plank": ((0.68, 0.2, 0.15, 1), "wood.png"),
    "White": ((0.92, 0.92, 0.88, 1), "painted_metal.png"),
    "Roof": ((0.35, 0.36, 0.4, 1), "painted_metal.png"),
    "Concrete": ((0.7, 0.69, 0.66, 1), None),
    "Leaf": ((0.25, 0.52, 0.2, 1), None),
    "DarkLeaf": ((0.16, 0.4, 0.18, 1), None),
    "Bark": ((0.42, 0.3, 0.2, 1), None),
    "Skin": ((0.93, 0.75, 0.6, 1), None),
    "Hair": ((0.3, 0.2, 0.12, 1), None),
    "Trousers": ((0.2, 0.28, 0.45, 1), None),
    "Boot": ((0.25, 0.18, 0.12, 1), None),
    "Hide": ((0.95, 0.95, 0.92, 1), None),
    "Spot": ((0.12, 0.1, 0.1, 1), None),
    "Muzzle": ((0.9, 0.65, 0.62, 1), None),
    "Hay": ((0.9, 0.78, 0.4, 1), None),
    "Wheat": ((0.93, 0.8, 0.38, 1), None),
    "Fruit": ((0.85, 0.12, 0.1, 1), None),
    "Water": ((0.3, 0.55, 0.75, 1), None),
}


# --- geometry --------------------------------------------------------------------------------------------------


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) or 1.0
    return (a[0] / n, a[1] / n, a[2] / n)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Mesh:
    """Flat-shaded triangles grouped by material."""

    def __init__(self):
        self.parts = {}  # material -> (vertices, indices)

    def _part(self, material):
        return self.parts.setdefault(material, ([], []))

    def polygon(self, material, points, outward=None, tile=1.0):
        """A convex polygon; its winding is fixed so that it faces `outward` (or its own normal)."""
        n = norm(cross(sub(points[1], points[0]), sub(points[2], points[0])))
        if outward is not None and dot(n, outward) < 0:
            points = list(reversed(points))
            n = (-n[0], -n[1], -n[2])
        # Texture coordinates: the polygon projected on the plane across its normal's largest axis.
        ax = max(range(3), key=lambda i: abs(n[i]))
        u_axis, v_axis = [(2, 1), (0, 2), (0, 1)][ax]
        verts, idx = self._part(material)
        base = len(verts)
        for p in points:
            verts.append((p, n, (p[u_axis] / tile, p[v_axis] / tile)))
        for i in range(1, len(points) - 1):
            idx.extend((base, base + i, base + i + 1))

    def box(self, material, center, size, tile=1.0):
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        c = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        faces = [((0, 1, 3, 2), (-1, 0, 0)), ((4, 6, 7, 5), (1, 0, 0)), ((0, 4, 5, 1), (0, -1, 0)),
                 ((2, 3, 7, 6), (0, 1, 0)), ((0, 2, 6, 4), (0, 0, -1)), ((1, 5, 7, 3), (0, 0, 1))]
        for f, out in faces:
            self.polygon(material, [c[i] for i in f], out, tile)

    def prism(self, material, center, width, height, depth, roof_material=None, tile=1.0):
        """A gable along z: a box body of `height` with a roof ridge of `width/2` above it."""
        cx, cy, cz = center
        hw, hd = width / 2, depth / 2
        ridge = cy + height + width * 0.35
        self.box(material, (cx, cy + height / 2, cz), (width, height, depth), tile)
        rm = roof_material or material
        over = 0.25
        for s in (-1, 1):
            self.polygon(rm, [(cx + s * (hw + over), cy + height - 0.1, cz - hd - over),
                              (cx + s * (hw + over), cy + height - 0.1, cz + hd + over),
                              (cx, ridge, cz + hd + over), (cx, ridge, cz - hd - over)], (s, 1, 0), tile)
            self.polygon(material, [(cx - hw, cy + height, cz + s * hd), (cx + hw, cy + height, cz + s * hd),
                                    (cx, ridge - 0.05, cz + s * hd)], (0, 0, s), tile)

    def cylinder(self, material, center, radius, length, axis="y", segments=12, cap_material=None, radius2=None,
                 tile=1.0):
        """Along `axis`, centred; radius2 makes it a frustum (the +axis end)."""
        r2 = radius if radius2 is None else radius2
        ring = []
        for i in range(segments):
            a = 2 * math.pi * (i + 0.5) / segments
            ring.append((math.cos(a), math.sin(a)))

        def at(u, v, t):  # u, v across the axis, t along it
            cx, cy, cz = center
            if axis == "x":
                return (cx + t, cy + u, cz + v)
            if axis == "y":
                return (cx + u, cy + t, cz + v)
            return (cx + u, cy + v, cz + t)

        h = length / 2
        for i in range(segments):
            (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
            mid = ((c0 + c1) / 2, (s0 + s1) / 2)
            out = sub(at(mid[0], mid[1], 0), at(0, 0, 0))
            self.polygon(material, [at(c0 * radius, s0 * radius, -h), at(c1 * radius, s1 * radius, -h),
                                    at(c1 * r2, s1 * r2, h), at(c0 * r2, s0 * r2, h)], out, tile)
        cm = cap_material or material
        for t, r in ((-h, radius), (h, r2)):
            if r > 0.001:
                out = sub(at(0, 0, t), at(0, 0, 0))
                self.polygon(cm, [at(c * r, s * r, t) for c, s in ring], out, tile)

    def tyre(self, center, radius, width, lugs=14, rim_material="Rim"):
        """A tyre across x with raised tread lugs and a rim on both sides."""
        cx, cy, cz = center
        hw = width / 2
        n = lugs * 2
        for i in range(n):
            a0 = 2 * math.pi * i / n
            a1 = 2 * math.pi * (i + 1) / n
            r = radius if i % 2 == 0 else radius * 0.93
            p = [(cx + s * hw, cy + math.sin(a) * r, cz + math.cos(a) * r) for a in (a0, a1) for s in (-1, 1)]
            mid = (0, math.sin((a0 + a1) / 2), math.cos((a0 + a1) / 2))
            self.polygon("Rubber", [p[0], p[1], p[3], p[2]], mid)
            if i % 2 == 0:  # the lug's front and back faces
                for a in (a0, a1):
                    q = [(cx + s * hw, cy + math.sin(a) * rr, cz + math.cos(a) * rr)
                         for s in (-1, 1) for rr in (radius * 0.93, radius)]
                    tangent = (0, math.cos(a), -math.sin(a))
                    self.polygon("Rubber", [q[0], q[1], q[3], q[2]], tangent if a == a1 else
                                 (0, -tangent[1], -tangent[2]))
        for s in (-1, 1):  # sidewalls: rubber ring, then the rim with its hub
            outer = [(cx + s * hw, cy + math.sin(2 * math.pi * i / 16) * radius * 0.93,
                      cz + math.cos(2 * math.pi * i / 16) * radius * 0.93) for i in range(16)]
            inner = [(cx + s * (hw + 0.01), cy + math.sin(2 * math.pi * i / 16) * radius * 0.6,
                      cz + math.cos(2 * math.pi * i / 16) * radius * 0.6) for i in range(16)]
            for i in range(16):
                j = (i + 1) % 16
                self.polygon("Rubber", [outer[i], outer[j], inner[j], inner[i]], (s, 0, 0))
            self.polygon(rim_material, inner, (s, 0, 0))
            self.cylinder("Dark", (cx + s * (hw + 0.03), cy, cz), radius * 0.15, 0.06, axis="x", segments=8)

    def blob(self, material, center, size, rng, rings=4, sectors=7, rough=0.12):
        """A rough low-poly sphere (tree crowns, hay heaps)."""
        cx, cy, cz = center
        pts = {}
        for r in range(rings + 1):
            for s in range(sectors):
                th = math.pi * r / rings
                ph = 2 * math.pi * (s + 0.5 * (r % 2)) / sectors
                k = 1 + (rng.uniform(-rough, rough) if 0 < r < rings else 0)
                pts[(r, s)] = (cx + math.sin(th) * math.cos(ph) * size[0] / 2 * k, cy + math.cos(th) * size[1] / 2 * k,
                               cz + math.sin(th) * math.sin(ph) * size[2] / 2 * k)
        for r in range(rings):
            for s in range(sectors):
                a, b = pts[(r, s)], pts[(r, (s + 1) % sectors)]
                c, d = pts[(r + 1, s)], pts[(r + 1, (s + 1) % sectors)]
                for tri in ((a, c, d), (a, d, b)):
                    if tri[0] == tri[1] or tri[1] == tri[2] or tri[0] == tri[2]:
                        continue
                    mid = tuple(sum(p[i] for p in tri) / 3 for i in range(3))
                    self.polygon(material, list(tri), sub(mid, center))


class Node:
    def __init__(self, name, mesh=None, at=(0, 0, 0), children=None, rotation=None):
        self.name, self.mesh, self.at = name, mesh, at
        self.children = children or []
        self.rotation = rotation


def mesh_of(build):
    m = Mesh()
    build(m)
    return m


# --- the .glb writer -------------------------------------------------------------------------------------------


def write_glb(path, roots):
    """One scene of `roots`; textures are named by file, the game reads them from textures/."""
    gltf = {"asset": {"version": "2.0", "generator": "tools/make_models.py"}, "scene": 0,
            "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [], "accessors": [],
            "bufferViews": [], "buffers": [], "textures": [], "images": [], "samplers": []}
    blob = bytearray()
    materials, images = {}, {}

    def material(name):
        if name not in materials:
            colour, tex = MATERIALS[name]
            m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(colour), "metallicFactor": 0.0,
                                                         "roughnessFactor": 0.9}}
            if tex:
                if tex not in images:
                    if not gltf["samplers"]:
                        gltf["samplers"].append({"magFilter": 9729, "minFilter": 9987})
                    images[tex] = len(gltf["images"])
                    gltf["images"].append({"uri": tex})
                    gltf["textures"].append({"sampler": 0, "source": images[tex]})
                m["pbrMetallicRoughness"]["baseColorTexture"] = {"index": images[tex]}
            materials[name] = len(gltf["materials"])
            gltf["materials"].append(m)
        return materials[name]

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        gltf["bufferViews"].append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(gltf["bufferViews"]) - 1

    def accessor(values, kind, width):
        flat = [round(c, 4) for v in values for c in (v if width > 1 else (v,))]
        if kind == "index":
            data = struct.pack("<%dH" % len(flat), *flat)
            gltf["accessors"].append({"bufferView": view(data, 34963), "componentType": 5123, "count": len(flat),
                                      "type": "SCALAR"})
        else:
            data = struct.pack("<%df" % len(flat), *flat)
            acc = {"bufferView": view(data, 34962), "componentType": 5126, "count": len(values),
                   "type": {2: "VEC2", 3: "VEC3"}[width]}
            if kind == "position":
                acc["min"] = [min(v[i] for v in values) for i in range(3)]
                acc["max"] = [max(v[i] for v in values) for i in range(3)]
            gltf["accessors"].append(acc)
        return len(gltf["accessors"]) - 1

    def add_mesh(name, mesh):
        prims = []
        for mat in sorted(mesh.parts):
            verts, idx = mesh.parts[mat]
            prims.append({"attributes": {"POSITION": accessor([v[0] for v in verts], "position", 3),
                                         "NORMAL": accessor([v[1] for v in verts], "normal", 3),
                                         "TEXCOORD_0": accessor([v[2] for v in verts], "uv", 2)},
                          "indices": accessor(idx, "index", 1), "material": material(mat)})
        gltf["meshes"].append({"name": name, "primitives": prims})
        return len(gltf["meshes"]) - 1

    def add_node(node):
        index = len(gltf["nodes"])
        entry = {"name": node.name}
        gltf["nodes"].append(entry)
        if any(abs(c) > 1e-9 for c in node.at):
            entry["translation"] = [round(c, 4) for c in node.at]
        if node.rotation:
            entry["rotation"] = [round(c, 6) for c in node.rotation]
        if node.mesh is not None:
            entry["mesh"] = add_mesh(node.name, node.mesh)
        if node.children:
            entry["children"] = [add_node(c) for c in node.children]
        return index

    gltf["scenes"][0]["nodes"] = [add_node(r) for r in roots]
    for k in ("textures", "images", "samplers"):
        if not gltf[k]:
            del gltf[k]
    while len(blob) % 4:
        blob.append(0)
    gltf["buffers"].append({"byteLength": len(blob)})
    text = json.dumps(gltf, separators=(",", ":"), sort_keys=True).encode()
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        f.write(struct.pack("<II", len(blob), 0x004E4942) + bytes(blob))


# --- the models ------------------------------------------------------------------------------------------------


def wheel(name, at, radius, width, lugs=14):
    return Node(name, mesh_of(lambda m: m.tyre((0, 0, 0), radius, width, lugs)), at)


def tractor():
    """Origin 1 m above the ground, front towards +z (the farm tractor's body)."""
    def chassis(m):
        m.box("Dark", (0, -0.45, 0.1), (1.0, 0.35, 3.6))
        m.box("Dark", (0, -0.3, 2.05), (1.5, 0.25, 0.2))  # front weight bar
        m.box("Metal", (0, -0.55, -1.95), (0.5, 0.12, 0.4))  # hitch
        for s in (-1, 1):  # mudguards over the rear wheels
            m.box("Paint", (s * 1.05, 0.78, -1.1), (0.6, 0.08, 1.9))
            m.box("Paint", (s * 1.05, 0.3, -2.02), (0.6, 0.9, 0.08))
        m.box("Dark", (0, 0.05, -0.8), (1.2, 0.5, 1.4))  # floor of the cab

    def bonnet(m):
        m.box("Paint", (0, 0, 0.95), (1.2, 0.85, 2.0))
        m.box("Paint", (0, 0.38, 0.9), (1.0, 0.15, 1.9))
        m.box("Dark", (0, 0, 1.96), (1.0, 0.6, 0.06))  # grille
        for x in (-0.38, 0.38):
            m.box("Light", (x, 0.2, 1.99), (0.22, 0.14, 0.04))

    def cab(m):
        for sx in (-1, 1):
            for sz in (-1, 1):
                m.box("Paint", (sx * 0.78, 0.95, -0.8 + sz * 0.68), (0.1, 1.3, 0.1))
        m.box("Paint", (0, 1.65, -0.8), (1.9, 0.12, 1.75))
        m.box("White", (0, 1.74, -0.8), (1.6, 0.06, 1.4))
        m.box("Dark", (0, 0.55, -1.1), (0.6, 0.5, 0.5))  # seat
        m.cylinder("Dark", (0, 0.9, -0.4), 0.2, 0.05, axis="z", segments=10)  # steering wheel

    def glass(m):
        m.box("Glass", (0, 0.95, -0.12), (1.46, 1.2, 0.03))
        m.box("Glass", (0, 0.95, -1.48), (1.46, 1.2, 0.03))
        for s in (-1, 1):
            m.box("Glass", (s * 0.78, 0.95, -0.8), (0.03, 1.2, 1.26))

    def exhaust(m):
        m.cylinder("Dark", (0, 0, 0), 0.07, 1.1, segments=8)
        m.cylinder("Metal", (0, 0.6, 0), 0.09, 0.15, segments=8)

    return [Node("Tractor", None, (0, 0, 0), [
        Node("Chassis", mesh_of(chassis)), Node("Bonnet", mesh_of(bonnet)), Node("Cab", mesh_of(cab)),
        Node("Glass", mesh_of(glass)), Node("Exhaust", mesh_of(exhaust), (0.42, 0.95, 1.55)),
        wheel("WheelFL", (-0.9, -0.5, 1.35), 0.5, 0.35), wheel("WheelFR", (0.9, -0.5, 1.35), 0.5, 0.35),
        wheel("WheelRL", (-1.05, -0.15, -1.1), 0.85, 0.55, 18), wheel("WheelRR", (1.05, -0.15, -1.1), 0.85, 0.55, 18),
    ])]


# The vehicles on sale in the shop: one tractor each, told apart at a glance by their build.
# name -> (length scale, front wheel radius, rear wheel radius, cab kind, rear wheels per side,
#          bonnet height, extras). Cab kinds: "cab" (glass all round), "frame" (an open roll frame),
#          "none" (a seat in the open), "square" (a tall square cab). Extras: "weights" (a stack of front
#          weights), "lights" (a light bar on the roof), "tank" (a round fuel tank on the bonnet),
#          "stack" (a tall exhaust stack), "loader" (loader arms alongside the bonnet).
SHOP_TRACTORS = {
    "little_red": (0.85, 0.42, 0.72, "cab", 1, 0.75, ()),
    "field_hand": (0.95, 0.48, 0.85, "frame", 1, 0.8, ("weights",)),
    "meadow_king": (1.0, 0.5, 0.85, "cab", 1, 0.85, ("loader",)),
    "harvest_pro": (1.1, 0.68, 0.9, "square", 1, 1.0, ("lights", "weights")),
    "plough_master": (1.05, 0.55, 0.88, "cab", 2, 0.9, ("weights",)),
    "iron_ox": (0.9, 0.36, 0.9, "none", 1, 0.7, ("tank", "stack")),
    "titan_900": (1.25, 0.85, 0.85, "square", 2, 1.1, ("lights", "stack")),
}


def shop_tractor(name):
    """A tractor of the shop, origin on the ground at its middle, front towards +z."""
    k, rf, rr, cab_kind, duals, bonnet_h, extras = SHOP_TRACTORS[name]
    front_z, rear_z = 1.35 * k, -1.1 * k
    axle = max(rf, rr)  # the body rides on the taller wheels

    def body(m):
        m.box("Dark", (0, axle - 0.1, (front_z + rear_z) / 2 + 0.2), (0.9, 0.4, (front_z - rear_z) + 1.0))
        top = axle + 0.1
        m.box("Paint", (0, top + bonnet_h / 2, front_z * 0.6), (1.1, bonnet_h, front_z * 1.4))
        m.box("Dark", (0, top + bonnet_h * 0.45, front_z * 1.3 + 0.02), (0.95, bonnet_h * 0.7, 0.06))  # grille
        for x in (-0.36, 0.36):
            m.box("Light", (x, top + bonnet_h * 0.75, front_z * 1.3 + 0.04), (0.2, 0.12, 0.04))
        for s in (-1, 1):  # mudguards over the rear wheels
            w = 0.55 * duals
            m.box("Paint", (s * (0.75 + w / 2 + 0.05), axle + rr * 0.9, rear_z), (w + 0.1, 0.08, rr * 2.1))
        cab_floor = top
        cab_z = rear_z + 0.2
        if cab_kind == "none":
            m.box("Dark", (0, cab_floor + 0.3, cab_z), (0.6, 0.5, 0.5))
            m.box("Dark", (0, cab_floor + 0.65, cab_z - 0.25), (0.6, 0.6, 0.1))
        elif cab_kind == "frame":
            m.box("Dark", (0, cab_floor + 0.3, cab_z), (0.6, 0.5, 0.5))
            for s in (-1, 1):
                m.box("Paint", (s * 0.7, cab_floor + 0.9, cab_z - 0.45), (0.1, 1.8, 0.1))
            m.box("Paint", (0, cab_floor + 1.8, cab_z - 0.45), (1.5, 0.1, 0.1))
            m.box("Paint", (0, cab_floor + 1.85, cab_z - 0.1), (1.6, 0.06, 0.8))
        else:
            h = 1.5 if cab_kind == "square" else 1.3
            wdt = 1.7 if cab_kind == "square" else 1.5
            for sx in (-1, 1):
                for sz in (-1, 1):
                    m.box("Paint", (sx * wdt / 2, cab_floor + h / 2, cab_z + sz * 0.7), (0.09, h, 0.09))
            m.box("Paint", (0, cab_floor + h + 0.06, cab_z), (wdt + 0.2, 0.12, 1.7))
            m.box("White", (0, cab_floor + h + 0.14, cab_z), (wdt - 0.2, 0.05, 1.3))
            m.box("Glass", (0, cab_floor + h / 2, cab_z + 0.7), (wdt - 0.05, h - 0.1, 0.03))
            m.box("Glass", (0, cab_floor + h / 2, cab_z - 0.7), (wdt - 0.05, h - 0.1, 0.03))
            for sx in (-1, 1):
                m.box("Glass", (sx * wdt / 2, cab_floor + h / 2, cab_z), (0.03, h - 0.1, 1.3))
            if "lights" in extras:
                for x in (-0.6, -0.2, 0.2, 0.6):
                    m.box("Light", (x, cab_floor + h + 0.18, cab_z + 0.8), (0.18, 0.12, 0.06))
        if "weights" in extras:
            for i in range(4):
                m.box("Dark", (0, axle + 0.1 + i * 0.18, front_z * 1.3 + 0.35), (1.0, 0.15, 0.4))
        if "tank" in extras:
            m.cylinder("Paint", (0, top + bonnet_h + 0.2, front_z * 0.3), 0.28, 1.0, axis="z", segments=10)
        if "loader" in extras:
            for s in (-1, 1):
                m.box("Metal", (s * 0.72, top + bonnet_h * 0.6, front_z * 0.7), (0.1, 0.16, front_z * 1.6))
            m.box("Metal", (0, axle - 0.2, front_z * 1.4 + 0.55), (1.9, 0.5, 0.5))
        stack_h = 1.6 if "stack" in extras else 0.9
        m.cylinder("Dark", (0.4, top + bonnet_h + stack_h / 2, front_z * 0.9), 0.07, stack_h, segments=8)
        m.cylinder("Metal", (0.4, top + bonnet_h + stack_h, front_z * 0.9), 0.09, 0.14, segments=8)

    wheels = []
    for side, sx in (("L", -1), ("R", 1)):
        wheels.append(wheel("WheelF" + side, (sx * 0.78, rf, front_z), rf, 0.32 + 0.1 * (rf > 0.6)))
        for d in range(duals):
            suffix = "" if d == 0 else "Outer"
            wheels.append(wheel("WheelR" + side + suffix, (sx * (0.95 + 0.58 * d), rr, rear_z), rr, 0.5, 18))
    return [Node("Tractor", None, (0, 0, 0), [Node("Body", mesh_of(body))] + wheels)]


def turntable():
    """The shop's showroom stand: a round plinth with a rim, origin on its top at the middle."""
    def build(m):
        m.cylinder("Concrete", (0, -0.15, 0), 3.2, 0.3, segments=24)
        m.cylinder("Metal", (0, -0.02, 0), 3.25, 0.05, segments=24)
        for i in range(12):  # the plates of the turning top
            a = 2 * math.pi * i / 12
            m.box("Roof", (math.cos(a) * 2.2, 0.005, math.sin(a) * 2.2), (0.08, 0.01, 0.08))
    return [Node("Turntable", mesh_of(build))]


def arrow():
    """A marker arrow along +y (the way a marker cone points), head up, origin at its middle, 1 m long."""
    def build(m):
        m.cylinder("Paint", (0, 0.22, 0), 0.5, 0.56, segments=8, radius2=0.0)
        m.cylinder("Paint", (0, -0.22, 0), 0.2, 0.56, segments=8)
    return [Node("Arrow", mesh_of(build))]


def grain_bin():
    """The tractor's grain hopper: a ribbed steel bin, origin at its middle."""
    def build(m):
        m.cylinder("Paint", (0, 0.05, 0), 0.5, 0.8, segments=12)
        for y in (-0.25, 0.1, 0.4):
            m.cylinder("Metal", (0, y, 0), 0.52, 0.06, segments=12)
        m.cylinder("Metal", (0, -0.42, 0), 0.2, 0.12, segments=8, radius2=0.5)
    return [Node("GrainBin", mesh_of(build))]


def sacks():
    """A heap of filled sacks, origin on the ground."""
    rng = random.Random(11)

    def build(m):
        for x, z, y in ((-0.5, -0.3, 0.2), (0.5, -0.3, 0.2), (-0.5, 0.3, 0.2), (0.5, 0.3, 0.2), (0, 0, 0.55)):
            m.blob("Hay", (x, y, z), (0.9, 0.45, 0.55), rng, rings=3, sectors=6, rough=0.08)
    return [Node("Sacks", mesh_of(build))]


def sheaf():
    """A bound sheaf of cut wheat standing on its stalks, origin on the ground, 1.3 m tall: a few faces,
    as a field holds dozens of them."""
    def build(m):
        m.cylinder("Wheat", (0, 0.35, 0), 0.2, 0.7, segments=7, radius2=0.13)
        m.cylinder("Hay", (0, 0.72, 0), 0.14, 0.08, segments=7)
        m.cylinder("Wheat", (0, 1.0, 0), 0.13, 0.5, segments=7, radius2=0.28)
        m.cylinder("Wheat", (0, 1.27, 0), 0.28, 0.06, segments=7, radius2=0.1)
    return [Node("Sheaf", mesh_of(build))]


def sprout():
    """A young plant: four leaves round a stem, origin on the ground, 0.6 m tall."""
    def build(m):
        m.cylinder("Leaf", (0, 0.2, 0), 0.03, 0.4, segments=5)
        for i in range(4):
            a = math.pi / 2 * i + 0.4
            dx, dz = math.cos(a), math.sin(a)
            base, tip = (dx * 0.03, 0.15 + 0.08 * i, dz * 0.03), (dx * 0.3, 0.35 + 0.06 * i, dz * 0.3)
            side = (-dz * 0.07, 0, dx * 0.07)
            m.polygon("Leaf", [base, (tip[0] + side[0], tip[1], tip[2] + side[2]), tip,
                               (tip[0] - side[0], tip[1], tip[2] - side[2])], (0, 1, 0))
            m.polygon("Leaf", [base, (tip[0] - side[0], tip[1], tip[2] - side[2]), tip,
                               (tip[0] + side[0], tip[1], tip[2] + side[2])], (0, -1, 0))
    return [Node("Sprout", mesh_of(build))]


def marker_post():
    """A round post with painted bands and a dark cap, 1 m tall and 1 m across, origin at the foot: markers,
    field posts and flag poles stretch it to their own height and thickness."""
    def build(m):
        m.cylinder("White", (0, 0.45, 0), 0.45, 0.9, segments=8)
        for y in (0.62, 0.8):
            m.cylinder("Paint", (0, y, 0), 0.47, 0.09, segments=8)
        m.cylinder("Dark", (0, 0.95, 0), 0.5, 0.1, segments=8, radius2=0.3)
    return [Node("Post", mesh_of(build))]


def bale_stack():
    """Square bales stacked three high, 5 m by 2 m, origin on the ground."""
    def build(m):
        for row in range(3):
            for i in range(4 - (row == 2)):
                x = -1.875 + i * 1.25 + (0.6 if row == 2 else 0)
                m.box("Hay", (x, 0.47 + row * 0.93, 0), (1.2, 0.9, 1.95))
                m.box("White", (x, 0.47 + row * 0.93, 0.98), (1.22, 0.05, 0.02))
    return [Node("BaleStack", mesh_of(build))]


def bus():
    """Origin on the ground, front towards +z, 11 m long, on four wheels that the vehicle controller rolls and
    steers (the front ones 6.7 m ahead of the rear ones)."""
    def body(m):
        m.box("Paint", (0, 1.2, 0), (2.5, 1.5, 11))
        m.box("Paint", (0, 2.95, 0), (2.5, 0.4, 11))
        m.box("White", (0, 3.2, 0), (2.3, 0.12, 10.6))
        m.box("Dark", (0, 0.42, 0), (2.45, 0.25, 10.9))
        for z in (5.52, -5.52):
            m.box("Light", (0.9, 0.8, z), (0.3, 0.18, 0.04))
            m.box("Light", (-0.9, 0.8, z), (0.3, 0.18, 0.04))
        for s in (-1, 1):  # pillars between the windows
            for z in (-4.9, -3.3, -1.7, -0.1, 1.5, 3.1):
                m.box("Paint", (s * 1.22, 2.35, z), (0.08, 0.9, 0.18))

    def windows(m):
        m.box("Glass", (0, 2.35, -0.9), (2.45, 0.85, 9.0))
        m.box("Glass", (0, 2.1, 5.49), (2.2, 1.3, 0.04))  # windscreen

    def door(m):
        m.box("Glass", (0, 1.5, 0), (0.04, 2.2, 0.55))
        m.box("Paint", (0, 0.45, 0), (0.06, 0.3, 0.58))

    return [Node("Bus", None, (0, 0, 0), [
        Node("Body", mesh_of(body)), Node("Windows", mesh_of(windows)),
        Node("DoorFront", mesh_of(door), (1.26, 0, 4.6)), Node("DoorRear", mesh_of(door), (1.26, 0, 0.7)),
        wheel("WheelFL", (-1.2, 0.5, 3.5), 0.5, 0.4), wheel("WheelFR", (1.2, 0.5, 3.5), 0.5, 0.4),
        wheel("WheelRL", (-1.2, 0.5, -3.2), 0.5, 0.4), wheel("WheelRR", (1.2, 0.5, -3.2), 0.5, 0.4),
    ])]


def person():
    """Origin at the feet, 1.8 m tall, facing +z; limbs hang from their joints."""
    def limb(material, length, width, end_material=None):
        def build(m):
            m.box(material, (0, -length / 2, 0), (width, length, width))
            if end_material:
                m.box(end_material, (0, -length - 0.04, 0.03), (width * 1.05, 0.1, width * 1.4))
        return build

    def body(m):
        m.box("Paint", (0, 1.2, 0), (0.46, 0.6, 0.26))
        m.box("Trousers", (0, 0.88, 0), (0.44, 0.14, 0.25))

    def head(m):
        m.box("Skin", (0, 0.14, 0), (0.24, 0.26, 0.24))
        m.box("Hair", (0, 0.3, -0.01), (0.27, 0.07, 0.27))
        m.box("Hair", (0, 0.33, 0), (0.4, 0.02, 0.4))  # hat brim

    return [Node("Figure", None, (0, 0, 0), [
        Node("Body", mesh_of(body)), Node("Head", mesh_of(head), (0, 1.52, 0)),
        Node("ArmL", mesh_of(limb("Paint", 0.62, 0.12)), (-0.3, 1.48, 0)),
        Node("ArmR", mesh_of(limb("Paint", 0.62, 0.12)), (0.3, 1.48, 0)),
        Node("LegL", mesh_of(limb("Trousers", 0.78, 0.16, "Boot")), (-0.12, 0.86, 0)),
        Node("LegR", mesh_of(limb("Trousers", 0.78, 0.16, "Boot")), (0.12, 0.86, 0)),
    ])]


def cow():
    """Origin on the ground, facing +z, 2.3 m long (a calf is the same model at a smaller scale)."""
    def body(m):
        m.box("Hide", (0, 1.05, 0), (0.8, 0.7, 1.7))
        m.box("Spot", (0.41, 1.1, 0.2), (0.02, 0.4, 0.5))
        m.box("Spot", (-0.41, 1.0, -0.4), (0.02, 0.35, 0.45))
        m.box("Spot", (0, 1.41, -0.2), (0.5, 0.02, 0.4))
        m.box("Muzzle", (0, 0.66, -0.4), (0.3, 0.1, 0.3))  # udder

    def head(m):
        m.box("Hide", (0, 0, 0.2), (0.38, 0.4, 0.5))
        m.box("Muzzle", (0, -0.08, 0.5), (0.3, 0.22, 0.14))
        m.box("Spot", (0.26, 0.12, 0.1), (0.18, 0.06, 0.08))
        m.box("Spot", (-0.26, 0.12, 0.1), (0.18, 0.06, 0.08))
        m.box("White", (0.16, 0.26, 0.08), (0.04, 0.14, 0.04))
        m.box("White", (-0.16, 0.26, 0.08), (0.04, 0.14, 0.04))

    def leg(m):
        m.box("Hide", (0, -0.36, 0), (0.16, 0.72, 0.16))
        m.box("Spot", (0, -0.7, 0), (0.17, 0.06, 0.17))

    def tail(m):
        m.box("Hide", (0, -0.3, 0), (0.05, 0.6, 0.05))
        m.box("Spot", (0, -0.62, 0), (0.08, 0.1, 0.08))

    return [Node("Cow", None, (0, 0, 0), [
        Node("Body", mesh_of(body)), Node("Head", mesh_of(head), (0, 1.4, 0.85)),
        Node("LegFL", mesh_of(leg), (-0.28, 0.72, 0.65)), Node("LegFR", mesh_of(leg), (0.28, 0.72, 0.65)),
        Node("LegBL", mesh_of(leg), (-0.28, 0.72, -0.65)), Node("LegBR", mesh_of(leg), (0.28, 0.72, -0.65)),
        Node("Tail", mesh_of(tail), (0, 1.35, -0.86)),
    ])]


def horse():
    def body(m):
        m.box("Paint", (0, 1.25, 0), (0.7, 0.7, 1.8))
        m.box("Hair", (0, 1.62, 0.75), (0.12, 0.3, 0.6))

    def head(m):
        m.box("Paint", (0, 0.2, 0.1), (0.3, 0.9, 0.35))
        m.box("Paint", (0, 0.55, 0.35), (0.28, 0.3, 0.6))
        m.box("Hair", (0, 0.3, -0.12), (0.1, 0.8, 0.1))

    def leg(m):
        m.box("Paint", (0, -0.45, 0), (0.15, 0.9, 0.15))
        m.box("Spot", (0, -0.88, 0), (0.17, 0.08, 0.17))

    return [Node("Horse", None, (0, 0, 0), [
        Node("Body", mesh_of(body)), Node("Head", mesh_of(head), (0, 1.5, 0.85)),
        Node("LegFL", mesh_of(leg), (-0.22, 0.9, 0.7)), Node("LegFR", mesh_of(leg), (0.22, 0.9, 0.7)),
        Node("LegBL", mesh_of(leg), (-0.22, 0.9, -0.7)), Node("LegBR", mesh_of(leg), (0.22, 0.9, -0.7)),
    ])]


def tree(seed, crown_material, shape="round", fruit=False):
    """Origin at the foot of the trunk, about 6 m tall."""
    rng = random.Random(seed)

    def trunk(m):
        m.cylinder("Bark", (0, 1.3, 0), 0.28, 2.6, segments=7, radius2=0.2)

    def crown(m):
        if shape == "cone":
            for i, (y, r) in enumerate(((2.2, 1.8), (3.4, 1.4), (4.5, 1.0))):
                m.cylinder(crown_material, (0, y + 0.7, 0), r, 1.6, segments=8, radius2=0.05)
        else:
            m.blob(crown_material, (0, 3.6, 0), (3.6, 3.0, 3.6), rng)
            m.blob(crown_material, (0.9, 4.3, 0.4), (2.0, 1.8, 2.0), rng)
            m.blob(crown_material, (-0.8, 4.1, -0.5), (2.2, 1.8, 2.0), rng)
        if fruit:
            for _ in range(12):
                a, y = rng.uniform(0, 2 * math.pi), rng.uniform(2.8, 4.4)
                r = 1.75 - abs(y - 3.6) * 0.5
                m.box("Fruit", (math.cos(a) * r, y, math.sin(a) * r), (0.18, 0.18, 0.18))

    return [Node("Tree", None, (0, 0, 0), [Node("Trunk", mesh_of(trunk)), Node("Crown", mesh_of(crown))])]


def silo():
    """Origin on the ground; 4 m across, 10 m tall, with a ladder and a chute."""
    def build(m):
        m.cylinder("White", (0, 4, 0), 2, 8, segments=16, tile=2)
        for y in (1.5, 3.5, 5.5, 7.5):
            m.cylinder("Metal", (0, y, 0), 2.03, 0.12, segments=16)
        m.cylinder("Roof", (0, 9, 0), 2.15, 2, segments=16, radius2=0.3)
        for x in (-0.25, 0.25):
            m.box("Metal", (x, 4.5, 2.05), (0.05, 9, 0.05))
        for y in range(1, 18):
            m.box("Metal", (0, y * 0.5, 2.05), (0.5, 0.04, 0.04))
        m.cylinder("Metal", (1.6, 2.2, 1.6), 0.25, 1.6, axis="y", segments=8)
    return [Node("Silo", mesh_of(build))]


def barn():
    """Origin on the ground, 10 m wide (x), 14 m deep (z); the doors face +z and open on their hinges."""
    def body(m):
        m.prism("Plank", (0, 0, 0), 10, 5, 14, roof_material="Roof", tile=2)
        m.box("White", (0, 4.2, 7.02), (5.4, 0.25, 0.05))
        m.box("White", (-2.7, 2.1, 7.02), (0.2, 4.2, 0.05))
        m.box("White", (2.7, 2.1, 7.02), (0.2, 4.2, 0.05))
        m.box("White", (0, 6.2, 7.02), (1.2, 1.0, 0.05))

    def door(side):
        def build(m):
            m.box("DarkWood", (side * 1.25, 2.0, 0), (2.5, 4.0, 0.12), tile=2)
            m.box("White", (side * 1.25, 2.0, 0.07), (2.5, 0.15, 0.02))
            m.box("White", (side * 1.25, 2.0, 0.075), (0.15, 4.0, 0.02))
        return build

    return [Node("Barn", None, (0, 0, 0), [
        Node("Body", mesh_of(body)), Node("DoorL", mesh_of(door(1)), (-2.55, 0, 7.08)),
        Node("DoorR", mesh_of(door(-1)), (2.55, 0, 7.08)),
    ])]


def farmhouse():
    def build(m):
        m.prism("White", (0, 0, 0), 7, 4.5, 9, roof_material="Plank", tile=2)
        m.box("DarkWood", (3.52, 1.1, 0), (0.06, 2.2, 1.1))
        for z in (-3, 3):
            m.box("Glass", (3.52, 2.8, z), (0.06, 1.1, 1.2))
            m.box("Glass", (-3.52, 2.8, z), (0.06, 1.1, 1.2))
        m.box("Concrete", (5.5, 5.8, 2.5), (0.8, 2.0, 0.8))
    return [Node("Farmhouse", mesh_of(build))]


def shed():
    def build(m):
        m.box("Plank", (0, 1.75, 0), (6, 3.5, 5), tile=2)
        m.polygon("Roof", [(-3.4, 3.4, -2.9), (3.4, 3.4, -2.9), (3.4, 4.2, 2.9), (-3.4, 4.2, 2.9)], (0, 1, 0), 2)
        m.box("DarkWood", (0, 1.3, 2.52), (2.4, 2.6, 0.06))
    return [Node("Shed", mesh_of(build))]


def fence():
    """One 4 m length along x, origin at its middle on the ground."""
    def build(m):
        for x in (-2, 0, 2):
            m.box("DarkWood", (x, 0.6, 0), (0.14, 1.2, 0.14))
        for y in (0.45, 0.95):
            m.box("Wood", (0, y, 0.08), (4.1, 0.12, 0.04))
    return [Node("Fence", mesh_of(build))]


def crate():
    def build(m):
        m.box("Wood", (0, 0.5, 0), (1, 1, 1))
        for s in (-1, 1):
            m.box("DarkWood", (0, 0.5, s * 0.51), (1.02, 0.12, 0.02))
            m.box("DarkWood", (s * 0.51, 0.5, 0), (0.02, 0.12, 1.02))
            m.box("DarkWood", (s * 0.45, 0.5, 0.515), (0.1, 1.0, 0.02))
    return [Node("Crate", mesh_of(build))]


def bale():
    """A round bale lying across x, 1.5 m across, origin on the ground."""
    def build(m):
        m.cylinder("Hay", (0, 0.75, 0), 0.75, 1.2, axis="x", segments=14)
        m.cylinder("White", (0, 0.75, 0), 0.76, 0.1, axis="x", segments=14)
    return [Node("Bale", mesh_of(build))]


def milk_can():
    def build(m):
        m.cylinder("Metal", (0, 0.3, 0), 0.2, 0.6, segments=10)
        m.cylinder("Metal", (0, 0.68, 0), 0.2, 0.16, segments=10, radius2=0.1)
        m.cylinder("Dark", (0, 0.8, 0), 0.12, 0.08, segments=10)
    return [Node("MilkCan", mesh_of(build))]


def bus_shelter():
    """Open towards +z, 4 m wide, origin on the ground."""
    def build(m):
        m.box("Concrete", (0, 0.05, 0), (4.2, 0.1, 2.2))
        for x in (-1.9, 1.9):
            m.box("Metal", (x, 1.3, -0.8), (0.1, 2.5, 0.1))
            m.box("Glass", (x, 1.4, 0), (0.04, 1.8, 1.5))
        m.box("Glass", (0, 1.4, -0.95), (3.8, 1.8, 0.04))
        m.box("Paint", (0, 2.6, -0.1), (4.3, 0.14, 2.3))
        m.box("Wood", (0, 0.5, -0.6), (3.0, 0.08, 0.4))
        m.box("Metal", (2.4, 1.2, 0.9), (0.08, 2.4, 0.08))
        m.box("Paint", (2.4, 2.3, 0.9), (0.6, 0.6, 0.05))
    return [Node("Shelter", mesh_of(build))]


def trailer(slatted=False):
    """A tipping trailer (or, slatted, a livestock trailer with high open sides), origin at its axle's height above
    the ground centre, drawbar towards +z: its eye, the hitch, is 3.1 m ahead of the axle."""
    def bed(m):
        m.box("Paint", (0, 0.3, 0), (2.2, 0.12, 4.0))
        if slatted:
            for s in (-1, 1):
                for y in (0.55, 0.95, 1.35):
                    m.box("Wood", (s * 1.1, y, 0), (0.06, 0.2, 4.0))
                for z in (-1.95, -0.65, 0.65, 1.95):
                    m.box("Dark", (s * 1.1, 0.9, z), (0.08, 1.2, 0.1))
            for y in (0.55, 0.95, 1.35):
                m.box("Wood", (0, y, 1.98), (2.2, 0.2, 0.06))
        else:
            for s in (-1, 1):
                m.box("Paint", (s * 1.08, 0.75, 0), (0.06, 0.8, 4.0))
                m.box("Paint", (0, 0.75, s * 1.98), (2.2, 0.8, 0.06))
        m.box("Dark", (0, 0.1, 0), (1.0, 0.25, 3.6))

    def drawbar(m):
        m.box("Dark", (0, 0, 0.55), (0.15, 0.12, 1.1))
        m.box("Dark", (0, 0, 1.1), (0.3, 0.15, 0.2))

    return [Node("Trailer", None, (0, 0, 0), [
        Node("Bed", mesh_of(bed)), Node("Drawbar", mesh_of(drawbar), (0, 0.1, 2.0)),
        wheel("WheelL", (-1.25, 0, 0), 0.55, 0.35, 12), wheel("WheelR", (1.25, 0, 0), 0.55, 0.35, 12),
    ])]


def cart():
    """A small two-wheeled cart with low sides, 2 m by 2.4 m, origin at its axle's height above the ground centre,
    drawbar towards +z."""
    def bed(m):
        m.box("Metal", (0, 0.25, 0), (2.0, 0.1, 2.4))
        for s in (-1, 1):
            m.box("Metal", (s * 0.97, 0.52, 0), (0.06, 0.45, 2.4))
            m.box("Metal", (0, 0.52, s * 1.17), (2.0, 0.45, 0.06))
        m.box("Dark", (0, 0.08, 0), (0.8, 0.2, 2.0))

    def drawbar(m):
        m.box("Dark", (0, 0, 0.5), (0.12, 0.1, 1.0))

    return [Node("Cart", None, (0, 0, 0), [
        Node("Bed", mesh_of(bed)), Node("Drawbar", mesh_of(drawbar), (0, 0.1, 1.2)),
        wheel("WheelL", (-1.1, 0, 0), 0.4, 0.25, 10), wheel("WheelR", (1.1, 0, 0), 0.4, 0.25, 10),
    ])]


def plough():
    """Mouldboards under a frame; origin at the hitch, working towards -z."""
    def build(m):
        m.box("Paint", (0, 0.4, -1.2), (0.18, 0.18, 2.6))
        m.box("Paint", (0, 0.6, 0), (1.0, 0.6, 0.12))
        for i in range(4):
            z = -0.4 - i * 0.6
            x = -0.5 + i * 0.33
            m.box("Metal", (x, 0.15, z), (0.06, 0.5, 0.06))
            m.polygon("Metal", [(x - 0.3, -0.2, z - 0.25), (x + 0.1, -0.2, z + 0.2), (x + 0.1, 0.2, z + 0.1),
                                (x - 0.3, 0.15, z - 0.3)], (1, 0.2, -0.3))
    return [Node("Plough", mesh_of(build))]


def cultivator():
    def build(m):
        m.box("Paint", (0, 0.5, -0.8), (3.0, 0.15, 0.15))
        m.box("Paint", (0, 0.5, -1.4), (3.0, 0.15, 0.15))
        m.box("Paint", (0, 0.55, -0.4), (0.2, 0.2, 1.0))
        for row, z in enumerate((-0.8, -1.4)):
            for i in range(7):
                x = -1.35 + i * 0.45 + row * 0.22
                m.box("Metal", (x, 0.15, z - 0.1), (0.05, 0.7, 0.05))
                m.box("Metal", (x, -0.2, z - 0.2), (0.06, 0.05, 0.25))
    return [Node("Cultivator", mesh_of(build))]


def seeder():
    def body(m):
        m.box("Paint", (0, 0.9, -1.0), (2.8, 0.8, 1.0))
        m.box("Roof", (0, 1.32, -1.0), (2.9, 0.06, 1.1))
        m.box("Dark", (0, 0.35, -1.0), (2.8, 0.12, 0.2))
        for i in range(10):
            m.box("Metal", (-1.3 + i * 0.29, 0.2, -1.0), (0.04, 0.4, 0.04))
        m.box("Dark", (0, 0.6, -0.25), (0.2, 0.15, 0.7))
    return [Node("Seeder", None, (0, 0, 0), [
        Node("Body", mesh_of(body)), wheel("WheelL", (-1.55, 0.35, -1.0), 0.35, 0.2, 10),
        wheel("WheelR", (1.55, 0.35, -1.0), 0.35, 0.2, 10),
    ])]


def water_tank():
    """A water bowser: a tank on two wheels; origin on the ground, drawbar towards +z."""
    def body(m):
        m.cylinder("Paint", (0, 1.3, 0), 0.85, 3.2, axis="z", segments=14)
        m.box("Dark", (0, 0.5, 0), (1.0, 0.2, 3.4))
        m.box("Dark", (0, 0.5, 2.2), (0.15, 0.12, 1.2))
        m.cylinder("Dark", (0, 2.2, 0.6), 0.25, 0.15, segments=10)
        m.box("Metal", (0, 0.6, -1.75), (1.8, 0.08, 0.08))  # spray bar
        for x in (-0.8, -0.4, 0, 0.4, 0.8):
            m.box("Metal", (x, 0.52, -1.75), (0.05, 0.1, 0.05))
    return [Node("WaterTank", None, (0, 0, 0), [
        Node("Body", mesh_of(body)), wheel("WheelL", (-1.0, 0.55, -0.3), 0.55, 0.3, 12),
        wheel("WheelR", (1.0, 0.55, -0.3), 0.55, 0.3, 12),
    ])]


def front_loader():
    """Arms pivot at the node "Arm"; the bucket tips at "Bucket". Origin at the arms' pivot."""
    def arm(m):
        for s in (-1, 1):
            m.box("Paint", (s * 0.8, -0.3, 1.1), (0.12, 0.18, 2.3))
        m.box("Paint", (0, -0.55, 2.2), (1.7, 0.12, 0.12))

    def bucket(m):
        m.box("Metal", (0, -0.05, 0.4), (2.0, 0.06, 0.8))
        m.box("Metal", (0, 0.3, 0.0), (2.0, 0.7, 0.06))
        for s in (-1, 1):
            m.box("Metal", (s * 1.0, 0.15, 0.4), (0.06, 0.4, 0.8))

    return [Node("FrontLoader", None, (0, 0, 0), [
        Node("Arm", mesh_of(arm), (0, 0, 0), [Node("Bucket", mesh_of(bucket), (0, -0.6, 2.3))]),
    ])]


def milk_truck():
    """Cab and a steel tank; origin on the ground, front towards +z, 8 m long."""
    def body(m):
        m.box("Paint", (0, 1.6, 2.9), (2.4, 2.0, 1.8))
        m.box("Glass", (0, 2.1, 3.81), (2.1, 0.8, 0.04))
        for s in (-1, 1):
            m.box("Glass", (s * 1.21, 2.1, 3.0), (0.04, 0.7, 1.0))
        m.box("Dark", (0, 0.75, 0), (1.4, 0.3, 7.5))
        m.cylinder("Metal", (0, 1.9, -1.0), 1.1, 5.0, axis="z", segments=16)
        m.box("White", (1.12, 1.9, -1.0), (0.02, 0.5, 3.0))
        m.box("Dark", (0, 0.9, 3.8), (2.2, 0.3, 0.1))
    return [Node("MilkTruck", None, (0, 0, 0), [
        Node("Body", mesh_of(body)),
        wheel("WheelFL", (-1.05, 0.5, 2.7), 0.5, 0.35, 12), wheel("WheelFR", (1.05, 0.5, 2.7), 0.5, 0.35, 12),
        wheel("WheelRL", (-1.05, 0.5, -2.2), 0.5, 0.35, 12), wheel("WheelRR", (1.05, 0.5, -2.2), 0.5, 0.35, 12),
    ])]


def wheat():
    """A 2 m square patch of standing wheat, origin on the ground."""
    rng = random.Random(7)

    def build(m):
        for i in range(10):
            for j in range(4):
                x = -0.9 + i * 0.2 + rng.uniform(-0.05, 0.05)
                z = -0.75 + j * 0.5 + rng.uniform(-0.1, 0.1)
                h = rng.uniform(0.8, 1.0)
                m.box("Wheat", (x, h / 2, z), (0.05, h, 0.05))
                m.box("Wheat", (x, h + 0.08, z), (0.09, 0.16, 0.09))
    return [Node("Wheat", mesh_of(build))]


MODELS = {
    "tractor": tractor, "bus": bus, "person": person, "cow": cow, "horse": horse,
    "tree": lambda: tree(1, "Leaf"), "fruit_tree": lambda: tree(2, "Leaf", fruit=True),
    "pine": lambda: tree(3, "DarkLeaf", "cone"), "silo": silo, "barn": barn, "farmhouse": farmhouse, "shed": shed,
    "fence": fence, "crate": crate, "bale": bale, "milk_can": milk_can, "bus_shelter": bus_shelter,
    "trailer": trailer, "livestock_trailer": lambda: trailer(slatted=True), "cart": cart, "plough": plough, "cultivator": cultivator, "seeder": seeder, "water_tank": water_tank,
    "front_loader": front_loader, "milk_truck": milk_truck, "wheat": wheat,
    "turntable": turntable, "arrow": arrow, "grain_bin": grain_bin, "sacks": sacks, "bale_stack": bale_stack,
    "marker_post": marker_post, "sheaf": sheaf, "sprout": sprout,
}
MODELS.update({"tractor_" + name: (lambda n=name: shop_tractor(n)) for name in SHOP_TRACTORS})


def turned(build, degrees):
    """The same model turned about y (a fence that runs along z, a shelter that opens towards -x). The turn is
    built into the vertices, so a look that stretches the model stretches it along the scene's own axes."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def turn(v):
        return (v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c)

    def copy(node):
        mesh = None
        if node.mesh is not None:
            mesh = Mesh()
            for material, (verts, idx) in node.mesh.parts.items():
                mesh.parts[material] = ([(turn(p), turn(n), uv) for p, n, uv in verts], list(idx))
        return Node(node.name, mesh, turn(node.at), [copy(k) for k in node.children], node.rotation)

    return lambda: [copy(root) for root in build()]


MODELS.update({"fence_z": turned(fence, 90), "bus_shelter_side": turned(bus_shelter, -90)})


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "models")
    os.makedirs(out, exist_ok=True)
    for name, build in sorted(MODELS.items()):
        write_glb(os.path.join(out, name + ".glb"), build())


if __name__ == "__main__":
    main()
