// Models written by the browser tests and the page's benchmark, in the formats people drop: a
// binary STL and a glTF (JSON with its buffer beside it in a .bin file, or embedded).
'use strict';

// A sphere of `segments` x `rings` quads, two triangles each (fans at the poles' rings): its
// positions (x, y, z, ...) and triangles' corners, counter-clockwise seen from outside.
function sphere(segments, rings, radius = 1) {
  const positions = [];
  for (let r = 0; r <= rings; r++) {
    const theta = Math.PI * r / rings;
    for (let s = 0; s < segments; s++) {
      const phi = 2 * Math.PI * s / segments;
      positions.push(radius * Math.sin(theta) * Math.cos(phi), radius * Math.cos(theta),
                     radius * Math.sin(theta) * Math.sin(phi));
    }
  }
  const at = (r, s) => r * segments + (s % segments);
  const indices = [];
  for (let r = 0; r < rings; r++) {
    for (let s = 0; s < segments; s++) {
      indices.push(at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1),
                   at(r + 1, s));
    }
  }
  return { positions, indices };
}

// A torus knot's tube: a (2, 3) knot, `segments` rings of `sides` vertices along it.
function torusKnot(segments, sides, tube = 0.35) {
  const path = (t) => [(2 + Math.cos(3 * t)) * Math.cos(2 * t), Math.sin(3 * t),
                       (2 + Math.cos(3 * t)) * Math.sin(2 * t)];
  const positions = [];
  for (let i = 0; i < segments; i++) {
    const t = 2 * Math.PI * i / segments;
    const p = path(t);
    const q = path(t + 1e-3);
    const along = q.map((x, k) => x - p[k]);
    // Two directions across the path: one from the knot's middle axis, made square to it.
    let out = [p[0], 0, p[2]];
    const d = out.reduce((sum, x, k) => sum + x * along[k], 0) /
              along.reduce((sum, x) => sum + x * x, 0);
    out = out.map((x, k) => x - d * along[k]);
    const length = Math.hypot(...out);
    out = out.map((x) => x / length);
    const al = Math.hypot(...along);
    const a = along.map((x) => x / al);
    const up = [a[1] * out[2] - a[2] * out[1], a[2] * out[0] - a[0] * out[2],
                a[0] * out[1] - a[1] * out[0]];
    for (let j = 0; j < sides; j++) {
      const phi = 2 * Math.PI * j / sides;
      for (let k = 0; k < 3; k++) {
        positions.push(p[k] + tube * (Math.cos(phi) * out[k] + Math.sin(phi) * up[k]));
      }
    }
  }
  const at = (i, j) => (i % segments) * sides + (j % sides);
  const indices = [];
  for (let i = 0; i < segments; i++) {
    for (let j = 0; j < sides; j++) {
      indices.push(at(i, j), at(i + 1, j + 1), at(i + 1, j), at(i, j), at(i, j + 1),
                   at(i + 1, j + 1));
    }
  }
  return { positions, indices };
}

// A binary STL of the triangles: an 80-byte header, the count, and each triangle with its unit
// normal.
function stl({ positions, indices }) {
  const count = indices.length / 3;
  const bytes = Buffer.alloc(84 + 50 * count);
  bytes.write('binary STL written by the tests', 0, 'latin1');
  bytes.writeUInt32LE(count, 80);
  for (let t = 0; t < count; t++) {
    const corner = (k) => [0, 1, 2].map((c) => positions[3 * indices[3 * t + k] + c]);
    const [a, b, c] = [corner(0), corner(1), corner(2)];
    const u = [0, 1, 2].map((i) => b[i] - a[i]);
    const v = [0, 1, 2].map((i) => c[i] - a[i]);
    const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    const length = Math.hypot(...n) || 1;
    const values = [...n.map((x) => x / length), ...a, ...b, ...c];
    values.forEach((x, i) => bytes.writeFloatLE(x, 84 + 50 * t + 4 * i));
  }
  return bytes;
}

// A glTF 2.0 of the triangles: { gltf, bin }, the JSON naming `binName` as its buffer. With
// `binName` null the buffer is embedded in the JSON as a data URI, and bin is null.
function gltf({ positions, indices }, binName) {
  const floats = Buffer.alloc(4 * positions.length);
  positions.forEach((x, i) => floats.writeFloatLE(x, 4 * i));
  const ints = Buffer.alloc(4 * indices.length);
  indices.forEach((k, i) => ints.writeUInt32LE(k, 4 * i));
  const bin = Buffer.concat([floats, ints]);
  // A loop, not Math.min(...): a million-vertex spread overflows the call stack.
  const low = [Infinity, Infinity, Infinity];
  const high = [-Infinity, -Infinity, -Infinity];
  positions.forEach((x, i) => {
    low[i % 3] = Math.min(low[i % 3], x);
    high[i % 3] = Math.max(high[i % 3], x);
  });
  const json = {
    asset: { version: '2.0', generator: 'robot browser tests' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, indices: 1, mode: 4 }] }],
    buffers: [{ byteLength: bin.length,
                uri: binName || 'data:application/octet-stream;base64,' + bin.toString('base64') }],
    bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: floats.length, target: 34962 },
                  { buffer: 0, byteOffset: floats.length, byteLength: ints.length,
                    target: 34963 }],
    accessors: [{ bufferView: 0, componentType: 5126, count: positions.length / 3, type: 'VEC3',
                  min: low, max: high },
                { bufferView: 1, componentType: 5125, count: indices.length, type: 'SCALAR' }],
  };
  return { gltf: Buffer.from(JSON.stringify(json)), bin: binName ? bin : null };
}

module.exports = { sphere, torusKnot, stl, gltf };
