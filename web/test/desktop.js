// The desktop programs that the browser tests hold the page to: the native robot-import's
// conversion of a file, and the desktop viewer's first frame with the shipped files but for some,
// each run in a folder of the test's own. Read from the environment:
//   ROBOT_IMPORT      the native robot-import
//   ROBOT_REFERENCE   the web_reference_frame program of the desktop build
//   ROBOT_DATA_DIR    the shipped head.obj and wall7.bmp (data)
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const { readPpm } = require('./frames.js');

// A new folder in `work` with `files` (name -> bytes) in it; its path.
function folderWith(work, files) {
  const dir = fs.mkdtempSync(path.join(work, 'case-'));
  for (const [name, bytes] of Object.entries(files)) {
    fs.writeFileSync(path.join(dir, name), bytes);
  }
  return dir;
}

// The native robot-import's conversion of `files` (name -> bytes), in a folder in `work`:
// `command` ('model' or 'texture') on `input`. Returns the bytes it wrote (head.obj or
// wall7.bmp).
function convertNatively(work, command, input, files) {
  const dir = folderWith(work, files);
  execFileSync(process.env.ROBOT_IMPORT, [command, input], { cwd: dir, stdio: 'ignore' });
  return fs.readFileSync(path.join(dir, command === 'model' ? 'head.obj' : 'wall7.bmp'));
}

// The desktop viewer's first frame at `width` x `height` with the shipped files but for `files`
// (name -> bytes), drawn in a folder in `work`: { width, height, rgb }, as readPpm gives it.
function desktopFrame(work, files, width, height) {
  const dataDir = process.env.ROBOT_DATA_DIR;
  const dir = folderWith(work, {
    'head.obj': fs.readFileSync(path.join(dataDir, 'head.obj')),
    'wall7.bmp': fs.readFileSync(path.join(dataDir, 'wall7.bmp')),
    ...files,
  });
  const file = path.join(dir, 'frame.ppm');
  execFileSync(process.env.ROBOT_REFERENCE,
               [dir, String(width), String(height), `capture:${file}`],
               { stdio: ['ignore', 'inherit', 'inherit'], timeout: 60000 });
  return readPpm(file);
}

module.exports = { folderWith, convertNatively, desktopFrame };
