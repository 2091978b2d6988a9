// Frames as the browser tests hold them: RGB, top row first; read from and written to binary
// PPM files, and compared pixel by pixel.
'use strict';

const fs = require('node:fs');

// The page's tolerance: a frame of the page matches the desktop's when at most `largestShare`
// of its pixels differ by more than `levels` in any channel.
const levels = 2;
const largestShare = 0.005;

function readPpm(path) {
  const bytes = fs.readFileSync(path);
  // "P6", width, height and 255, separated by single whitespace characters, then the pixels.
  const header = /^P6\s(\d+)\s(\d+)\s255\s/.exec(bytes.subarray(0, 64).toString('latin1'));
  if (!header) {
    throw new Error(`${path}: not a binary PPM`);
  }
  const width = Number(header[1]);
  const height = Number(header[2]);
  return { width, height, rgb: bytes.subarray(header[0].length) };
}

function writePpm(path, frame) {
  fs.writeFileSync(path, Buffer.concat([
    Buffer.from(`P6\n${frame.width} ${frame.height}\n255\n`), frame.rgb]));
}

// The frame with its rows in the other order (OpenGL reads rows from the bottom).
function flipRows(frame) {
  const row = frame.width * 3;
  const rgb = Buffer.alloc(frame.rgb.length);
  for (let y = 0; y < frame.height; y++) {
    frame.rgb.copy(rgb, (frame.height - 1 - y) * row, y * row, (y + 1) * row);
  }
  return { width: frame.width, height: frame.height, rgb };
}

// How far two frames of the same size differ: the share of pixels (0 to 1) of which some
// channel differs by more than `levels`, and the largest difference of any channel.
function compare(a, b, levels) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  }
  let over = 0;
  let largest = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    let pixel = 0;
    for (let c = 0; c < 3; c++) {
      pixel = Math.max(pixel, Math.abs(a.rgb[i + c] - b.rgb[i + c]));
    }
    largest = Math.max(largest, pixel);
    over += pixel > levels ? 1 : 0;
  }
  return { share: over / (a.width * a.height), largest };
}

// The head's pixels in a frame: lit green, clearly greener than red or blue (the room is grey
// stone, the background dark blue). Each as its index into the frame's RGB bytes.
function headPixels(frame) {
  const pixels = [];
  for (let i = 0; i < frame.rgb.length; i += 3) {
    const [r, g, b] = [frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]];
    if (g > 10 && g > 2 * r && g > 2 * b) {
      pixels.push(i);
    }
  }
  return pixels;
}

module.exports = { readPpm, writePpm, flipRows, compare, levels, largestShare, headPixels };
