// The page around the viewer. It starts the program (createRobot, from robot.js) in the canvas,
// with head.obj and wall7.bmp written into the program's file system before main runs; keeps the
// canvas the size of the window and tells the program through GLUT's reshape, as a window system
// does; offers full screen on a gesture; starts a fresh program with the user's own files, or
// says which file it could not read; and says so when the program has ended. (The on-screen
// controls, controls.js, send their keys as the keyboard does.)
'use strict';

(function () {
  // The files the program reads, by the names it opens them with.
  const modelName = 'head.obj';
  const imageName = 'wall7.bmp';

  // The formats that robot-import reads in the page (its browser build's importers, web/import/,
  // and stb's pictures): each a name and its file name endings. The note names them; the
  // converter (convert.js) picks the files to convert by them and names them in its messages.
  const formats = (window.robotFormats = {
    model: [['OBJ', 'obj'], ['glTF', 'gltf'], ['GLB', 'glb'], ['STL', 'stl'], ['PLY', 'ply'],
            ['FBX', 'fbx'], ['3DS', '3ds'], ['DAE', 'dae'], ['ZAE', 'zae']],
    picture: [['PNG', 'png'], ['JPEG', 'jpg jpeg'], ['BMP', 'bmp'], ['TGA', 'tga'],
              ['GIF', 'gif'], ['PSD', 'psd'], ['PNM', 'pnm ppm pgm']],
  });

  // The files served beside the page (name -> bytes); a file the server does not have is left
  // out, and the program then finds no such file. They are fetched once, while the first
  // program downloads and compiles; shippedFetched settles when both are in.
  const shipped = {};
  let shippedFetched = null;
  // The running program: { module, canvas, files, started, ended, replaced }; null before the
  // first start.
  let current = null;
  // Files waiting for the current program to be far enough to be replaced.
  let waiting = null;

  const note = document.getElementById('note');
  const status = document.getElementById('status');
  const picker = document.getElementById('picker');

  // What tests and measurements read: frames drawn by the current program, the frame count at
  // each key press, the program's state ('loading', 'starting', 'running', 'ended', 'failed'),
  // and the pixels of the next frame drawn, read back before the browser shows it. The times,
  // in ms from navigation start, of the current program's start: ready (downloaded, compiled,
  // its files written; main is about to run), started (main has returned: the start-up routine
  // is done) and its first frame drawn.
  const robotPage = (window.robotPage = {
    state: 'loading',
    starts: 0,
    frames: 0,
    readyAt: 0,
    startedAt: 0,
    firstFrameAt: 0,
    keyFrames: [],
    grabRequests: [],
    nextFrame() {
      return new Promise((resolve) => robotPage.grabRequests.push(resolve));
    },
  });

  // Shows `text` in the status line (none: hides it); for `seconds` only, when given.
  let sayTimer = 0;
  function say(text, seconds = 0) {
    clearTimeout(sayTimer);
    status.textContent = text;
    status.hidden = !text;
    if (text && seconds > 0) {
      sayTimer = setTimeout(() => say(''), seconds * 1000);
    }
  }

  // The drawing area in device pixels: the whole window.
  function windowSize() {
    const ratio = window.devicePixelRatio || 1;
    return [Math.round(window.innerWidth * ratio), Math.round(window.innerHeight * ratio)];
  }

  // Gives the program the window's size, through GLUT's reshape, as a window system does.
  function fit() {
    if (current && current.started && !current.ended) {
      const [width, height] = windowSize();
      if (width !== current.canvas.width || height !== current.canvas.height) {
        current.module._glutReshapeWindow(width, height);
      }
    }
  }

  function grab(instance) {
    const gl = instance.module.ctx;
    const width = instance.canvas.width;
    const height = instance.canvas.height;
    const rgba = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    return { width, height, rgba };
  }

  // Called after each frame the program draws, before the browser shows it.
  function frameDrawn(instance) {
    if (instance !== current) {
      return;
    }
    robotPage.frames++;
    if (robotPage.frames === 1) {
      robotPage.firstFrameAt = performance.now();
    }
    if (robotPage.grabRequests.length > 0) {
      const frame = grab(instance);
      for (const resolve of robotPage.grabRequests.splice(0)) {
        resolve(frame);
      }
    }
  }

  function ended(instance) {
    instance.ended = true;
    if (instance.replaced) {
      return;
    }
    if (instance.started) {
      robotPage.state = 'ended';
      say('The viewer has ended. Press Enter, or tap or click anywhere, to start it again.');
    } else {
      // The program ends at start-up only when its wall image cannot be loaded.
      robotPage.state = 'failed';
      say('The viewer ended at start-up: the wall image (wall7.bmp) could not be loaded. ' +
          'Drop a 24-bit wall7.bmp here, or press Enter or tap to try again.');
    }
    if (waiting) {
      const files = waiting;
      waiting = null;
      start(files);
    }
  }

  // A fresh canvas for each program: its WebGL context starts from nothing.
  function freshCanvas() {
    const old = document.getElementById('viewer');
    const canvas = old.cloneNode(false);
    old.replaceWith(canvas);
    canvas.addEventListener('dblclick', toggleFullScreen);
    canvas.focus();
    return canvas;
  }

  // Starts a fresh program with `files` (name -> bytes) and the shipped files for the others.
  function start(files) {
    if (current && !current.ended) {
      if (!current.started) {
        // Still loading: replaced as soon as it runs or ends.
        waiting = files;
        return;
      }
      current.replaced = true;
      try {
        current.module._emscripten_force_exit(0);
      } catch (e) {
        // The program's exit unwinds it with an exception; it has ended.
      }
    }
    say('');
    robotPage.state = 'starting';
    robotPage.starts++;
    robotPage.frames = 0;
    robotPage.keyFrames = [];
    const instance = { canvas: freshCanvas(), files, started: false, ended: false,
                       replaced: false };
    const module = {
      canvas: instance.canvas,
      // main waits until the files are written.
      preRun: [() => {
        module.addRunDependency('files');
        shippedFetched.then(() => {
          for (const name of [modelName, imageName]) {
            const bytes = files[name] || shipped[name];
            if (bytes) {
              // The program only reads its files: the file system may keep the page's bytes
              // rather than a copy of them.
              module.FS.writeFile('/' + name, bytes, { canOwn: true });
            }
          }
          module.removeRunDependency('files');
        });
      }],
      onRuntimeInitialized: () => {
        robotPage.readyAt = performance.now();
      },
      postRun: [() => {
        robotPage.startedAt = performance.now();
        if (instance.ended) {
          return;
        }
        instance.started = true;
        robotPage.state = 'running';
        fit();
        if (waiting) {
          const next = waiting;
          waiting = null;
          start(next);
        }
      }],
      postMainLoop: () => frameDrawn(instance),
      onExit: () => ended(instance),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
    instance.module = module;
    current = instance;
    createRobot(module).catch(() => {});
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // The note fades after a few seconds or at the first key, and comes back while the mouse
  // moves.
  let noteTimer = 0;
  function showNote(seconds) {
    note.classList.remove('gone');
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => note.classList.add('gone'), seconds * 1000);
  }
  function hideNote() {
    clearTimeout(noteTimer);
    note.classList.add('gone');
  }

  // How long a line about the user's files stays, in seconds.
  const fileLineSeconds = 15;

  // Why the browser could not read a file, from the error that reading it gave.
  function unreadableReason(error) {
    switch (error && error.name) {
      case 'NotFoundError':
        return 'it is no longer there (moved or removed)';
      case 'NotReadableError':
        return 'the browser cannot read it (too large, or not readable)';
      case 'RangeError':
        return 'it is too large for the browser\'s memory';
      default:
        return String((error && error.message) || error);
    }
  }

  // Reads a dropped or chosen file whole: its bytes; or null, when the browser cannot read it,
  // after a line that says which file and why.
  async function readFile(file) {
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      say(`${file.name} could not be read: ${unreadableReason(error)}. ` +
          'The viewer goes on as it was.', fileLineSeconds);
      return null;
    }
  }

  // Dropped or chosen files, once all of them are read (when one cannot be read, the running
  // viewer goes on): the viewer's own go to it as they are, others are converted by robot-import
  // first (convert.js); the viewer starts afresh only when there is something to show, and goes
  // on as it was otherwise.
  async function takeFiles(list) {
    // The files themselves, now: the picker's list empties when it is reset.
    const chosen = Array.from(list);
    const given = {};
    for (const file of chosen) {
      const bytes = await readFile(file);
      if (!bytes) {
        return;
      }
      given[file.name] = bytes;
    }
    let files = null;
    try {
      files = await (await loadConverter()).take(given);
    } catch (e) {
      say(e.message, fileLineSeconds);
    }
    if (files) {
      start(files);
    }
  }

  // The converter's part of the page (convert.js), loaded at the first file, as the rest of it:
  // the page's first load carries nothing of it.
  let converter = null;
  function loadConverter() {
    converter = converter || new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'convert.js';
      script.onload = () => resolve(window.robotConvert);
      script.onerror = () => {
        converter = null;
        reject(new Error('The converter (convert.js) could not be loaded.'));
      };
      document.head.append(script);
    });
    return converter;
  }

  // Registered before the program's own keyboard handling, so that the frame count is the one
  // before the program sees the key.
  window.addEventListener('keydown', (event) => {
    robotPage.keyFrames.push({ key: event.key, frame: robotPage.frames });
    hideNote();
    const program = current && !current.ended;
    if (!program && event.key === 'Enter' && current) {
      start(current.files);
    } else if ((event.key === 'f' || event.key === 'F') && !event.ctrlKey && !event.altKey &&
               !event.metaKey) {
      // The viewer ignores f (it only draws a frame more).
      toggleFullScreen();
    }
  }, true);
  // The program's exit ends it with an exception; it is not an error of the page.
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') {
      event.preventDefault();
    }
  });
  window.addEventListener('resize', fit);
  // The note comes back while the mouse moves, or at a touch on the view. (Not at the mouse
  // events that browsers make up from a finger's taps.)
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') {
      showNote(4);
    }
  });
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' && event.target.tagName === 'CANVAS') {
      showNote(4);
    }
  });
  // After the viewer has ended, a tap or click anywhere but on the note's buttons starts it
  // again, and does nothing else: a control under it sends no key.
  let swallowClick = false;
  window.addEventListener('pointerdown', (event) => {
    swallowClick = false;
    if (current && current.ended && !event.target.closest('#note button')) {
      event.preventDefault();
      event.stopPropagation();
      swallowClick = true;
      start(current.files);
    }
  }, true);
  window.addEventListener('click', (event) => {
    if (swallowClick) {
      swallowClick = false;
      event.preventDefault();
      event.stopPropagation();
    }
  }, true);
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    takeFiles(event.dataTransfer.files);
  });
  document.getElementById('choose').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    takeFiles(picker.files);
    picker.value = '';
  });

  async function fetchShipped(name) {
    try {
      const response = await fetch(name);
      if (response.ok) {
        shipped[name] = new Uint8Array(await response.arrayBuffer());
      }
    } catch (e) {
      // Not served: the program finds no such file.
    }
  }

  for (const kind of Object.keys(formats)) {
    document.getElementById(kind + '-formats').textContent =
      ' (' + formats[kind].map(([name]) => name).join(', ') + ')';
  }
  showNote(10);
  shippedFetched = Promise.all([fetchShipped(modelName), fetchShipped(imageName)]);
  start({});
})();
