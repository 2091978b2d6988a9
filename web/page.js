// The page around the viewer. It downloads the program (robot.js, robot.wasm) and the viewer's
// files, showing how far it is, and starts the program (createRobot) in the canvas, with head.obj
// and wall7.bmp written into the program's file system before main runs; keeps the canvas the
// size of the window and tells the program through GLUT's reshape, as a window system does;
// offers full screen on a gesture; starts a fresh program with the user's own files, or says
// which file it could not read; and says so when the program has ended. Whatever goes wrong is
// said in a line: a file that cannot be downloaded, a browser without WebGL, a lost WebGL
// context (the viewer starts again by itself when the browser gives it back), any other error.
// (The on-screen controls, controls.js, send their keys as the keyboard does.)
'use strict';

(function () {
  // The files the program reads, by the names it opens them with.
  const modelName = 'head.obj';
  const imageName = 'wall7.bmp';

  // The formats that robot-import reads in the page, as the note names them (index.html):
  // kind ('model', 'picture') -> [name, its file name endings separated by spaces]. The
  // converter (convert.js) picks the files to convert by them and names them in its messages.
  const formatsOf = (kind) => Array.from(
    document.querySelectorAll(`#${kind}-formats [data-endings]`),
    (format) => [format.textContent, format.dataset.endings]);
  window.robotFormats = { model: formatsOf('model'), picture: formatsOf('picture') };

  // The program's files.
  const programScript = 'robot.js';
  const programBinary = 'robot.wasm';

  // The files served beside the page (name -> bytes); a file that cannot be downloaded is left
  // out, and the program then finds no such file: why, in words, is in shippedMissing (name ->
  // reason). They are downloaded once, beside the program; shippedFetched settles when both
  // are in.
  const shipped = {};
  const shippedMissing = {};
  let shippedFetched = null;
  // The program, once downloaded and compiled: { factory (createRobot), binary (the compiled
  // WebAssembly.Module) }; every start makes a new instance of it.
  let program = null;
  // The bytes of each file downloaded at the start (name -> { got, size }; size 0 while
  // unknown), for the loading line.
  const downloads = {};
  // The running program: { module, canvas, files, ready, started, ended, stopped, lost,
  // noWebGL }; null before the first start.
  let current = null;
  // Files waiting for the program to arrive, or for the current one to be far enough to be
  // replaced.
  let waiting = null;

  const note = document.getElementById('note');
  const status = document.getElementById('status');
  const loading = document.getElementById('loading');
  const picker = document.getElementById('picker');

  // What tests and measurements read: frames drawn by the current program, the frame count at
  // each key press, the program's state ('loading', 'starting', 'running', 'ended', 'failed',
  // 'lost': its WebGL context lost, until the browser gives it back), and the pixels of the
  // next frame drawn, read back before the browser shows it. The times,
  // in ms from navigation start, of the current program's start: ready (downloaded, compiled,
  // its files written; main is about to run), started (main has returned: the start-up routine
  // is done) and its first frame drawn; and when the last files were dropped or chosen.
  const robotPage = (window.robotPage = {
    state: 'loading',
    starts: 0,
    frames: 0,
    readyAt: 0,
    startedAt: 0,
    firstFrameAt: 0,
    takenAt: 0,
    keyFrames: [],
    grabRequests: [],
    nextFrame() {
      // A frame that is the one on screen is not drawn again: this one is, to be read.
      redraw();
      return new Promise((resolve) => robotPage.grabRequests.push(resolve));
    },
  });

  // Sets the program's state (robotPage.state). The on-screen controls and the note's line about
  // the keys (controls.js) stand aside while it is 'failed': there is no viewer to take the keys.
  function setState(state) {
    robotPage.state = state;
    if (window.robotControls) {
      window.robotControls.setUsable(state !== 'failed');
    }
  }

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

  // Bytes in KB (of 1024 bytes), rounded, for the loading line.
  function kib(bytes) {
    return `${Math.round(bytes / 1024)} KB`;
  }

  // The loading line, from the bytes of the start's downloads: of how many, when the server
  // said the size of each file that it has answered for (a file not answered yet counts once
  // its answer comes); so far, when it did not for some (a compressed answer's length is not
  // the file's).
  function showLoading() {
    const files = Object.values(downloads);
    const got = files.reduce((sum, file) => sum + file.got, 0);
    const sizes = files.every((file) => file.size !== 0);
    const size = files.reduce((sum, file) => sum + Math.max(file.size, 0), 0);
    loading.textContent = sizes ? `Loading the viewer: ${kib(got)} of ${kib(size)}`
                                : `Loading the viewer: ${kib(got)} so far`;
  }

  // The first frame replaces the loading line; so does a line saying why there is none.
  function hideLoading() {
    loading.hidden = true;
  }

  // Downloads `name` from beside the page, counting its bytes in the loading line; resolves to
  // its bytes, or rejects with an error whose message names the file and says why, in words
  // (the why alone is its `reason`).
  async function download(name) {
    // size: the file's bytes as the server said; 0 when it did not, -1 until it has answered.
    const file = (downloads[name] = { got: 0, size: -1 });
    const failed = (reason) =>
      Object.assign(new Error(`${name} could not be downloaded: ${reason}`), { reason });
    let response = null;
    try {
      response = await fetch(name);
    } catch (error) {
      throw failed(`the connection failed (${error.message})`);
    }
    if (!response.ok) {
      throw failed(`the server answered ${response.status} ${response.statusText}`.trim());
    }
    const encoding = response.headers.get('Content-Encoding') || 'identity';
    file.size = encoding === 'identity' ? Number(response.headers.get('Content-Length')) || 0 : 0;
    const chunks = [];
    try {
      const reader = response.body.getReader();
      for (let part = await reader.read(); !part.done; part = await reader.read()) {
        chunks.push(part.value);
        file.got += part.value.length;
        showLoading();
      }
    } catch (error) {
      throw failed(`the connection broke off after ${kib(file.got)} (${error.message})`);
    }
    const bytes = new Uint8Array(file.got);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  // The program's factory, from the text of robot.js; throws, naming the file, when the text
  // is not the program (another file served in its place).
  function evaluateScript(bytes) {
    try {
      // Named robot.js in stack traces, as a script of that name would be.
      const source = `${new TextDecoder().decode(bytes)}\nreturn createRobot;\n` +
                     `//# sourceURL=${programScript}`;
      const factory = new Function(source)();
      if (typeof factory !== 'function') {
        throw new Error('it defines no createRobot');
      }
      return factory;
    } catch (error) {
      throw new Error(`${programScript} is not the viewer's program (${error.message})`);
    }
  }

  // The program's compiled code; rejects, naming the file, when the bytes are not WebAssembly
  // (another file served in its place).
  async function compileBinary(bytes) {
    try {
      return await WebAssembly.compile(bytes);
    } catch (error) {
      throw new Error(`${programBinary} is not a program this browser can run ` +
                      `(${error.message})`);
    }
  }

  // Downloads and compiles the program, both files at once.
  async function loadProgram() {
    const [factory, binary] = await Promise.all([
      download(programScript).then(evaluateScript),
      download(programBinary).then(compileBinary),
    ]);
    return { factory, binary };
  }

  // Downloads one of the viewer's shipped files; one that cannot be downloaded is left out, and
  // why is kept for the line that the start of the viewer then needs.
  async function fetchShipped(name) {
    try {
      shipped[name] = await download(name);
    } catch (error) {
      shippedMissing[name] = error.reason;
    }
  }

  // Has the running program draw its next frame even if it is the one on screen (the layer
  // does not send an unchanged frame to WebGL again).
  function redraw() {
    if (current && current.started && !current.ended) {
      current.module._webRedraw();
    }
  }

  // The program cannot be started: says why, for good.
  function programFailed(error) {
    setState('failed');
    hideLoading();
    say(`The viewer could not be started: ${error.message}. Reloading the page may help.`);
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
      hideLoading();
      keepOffline();
    }
    if (robotPage.grabRequests.length > 0) {
      const frame = grab(instance);
      for (const resolve of robotPage.grabRequests.splice(0)) {
        resolve(frame);
      }
    }
  }

  // Ends `instance` without a line: the page replaces it, or has said why it stops.
  function stop(instance) {
    instance.stopped = true;
    try {
      instance.module._emscripten_force_exit(0);
    } catch (e) {
      // The program's exit unwinds it with an exception; it has ended.
    }
  }

  // The line for a program that ended at start-up: without WebGL, or without its wall image
  // (the only file the program cannot start without).
  function startFailure(instance) {
    if (instance.noWebGL) {
      return 'This browser cannot draw 3D graphics here: WebGL is turned off or not available ' +
             'to this page. Turning on hardware acceleration (graphics acceleration) in the ' +
             'browser\'s settings, or another browser, usually helps.';
    }
    const missing = !instance.files[imageName] && shippedMissing[imageName];
    return 'The viewer ended at start-up: the wall image (wall7.bmp) could not be loaded' +
           (missing ? ` (it could not be downloaded: ${missing}). Reload the page to try again, ` +
                      'or drop a 24-bit wall7.bmp here.'
                    : '. Drop a 24-bit wall7.bmp here, or press Enter or tap to try again.');
  }

  function ended(instance) {
    instance.ended = true;
    if (instance.stopped) {
      return;
    }
    if (instance.started) {
      setState('ended');
      say('The viewer has ended. Press Enter, or tap or click anywhere, to start it again.');
    } else {
      setState('failed');
      hideLoading();
      say(startFailure(instance));
    }
    if (waiting) {
      const files = waiting;
      waiting = null;
      start(files);
    }
  }

  // Once the program runs: says which shipped file it goes without (the head: it shows the room
  // without one, as on the desktop).
  function startedWithout(instance) {
    const reason = !instance.files[modelName] && shippedMissing[modelName];
    if (reason) {
      say(`The head (head.obj) could not be downloaded: ${reason}. The room is shown without ` +
          'it; reloading the page may help.', fileLineSeconds);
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

  // A browser with WebGL turned off may not have WebGL's interfaces at all (WebKit has none
  // then). Emscripten's context creation names WebGLRenderingContext when it checks what
  // getContext gave, and would stop on a ReferenceError rather than find no context; with a
  // stand-in, of which nothing is an instance, it finds none, and the page says why.
  if (typeof WebGLRenderingContext === 'undefined') {
    window.WebGLRenderingContext = function WebGLRenderingContext() {};
  }

  // What the page does about the WebGL context of `instance`: without one (the browser refuses
  // it), the program would go on without its window and fail at every frame, so it ends at
  // once. The context is first asked for while the program may still be instantiated
  // (glut_page.js); the program cannot end before its runtime is ready (its exit calls into the
  // program, and with emscripten 3.1.69 that failed call leaves the runtime unable to exit at
  // all, so the viewer would stop on that error instead of saying why). A refusal then is only
  // noted: the window's creation in main asks again, is refused, and ends the program. When the
  // context is lost, the page keeps the right to have it back, ends the program (nothing it made
  // on the GPU is left), and starts a fresh one with the same files when the browser restores
  // the context.
  function watchContext(instance) {
    const canvas = instance.canvas;
    canvas.getContext = function (type, attributes) {
      const context = HTMLCanvasElement.prototype.getContext.call(this, type, attributes);
      if (!context && /webgl/.test(type) && !instance.ended) {
        instance.noWebGL = true;
        if (instance.ready) {
          // Unwinds main from the window's creation on.
          instance.module._emscripten_force_exit(1);
        }
      }
      return context;
    };
    canvas.addEventListener('webglcontextlost', (event) => {
      event.preventDefault();
      if (instance !== current || instance.ended) {
        return;
      }
      instance.lost = true;
      stop(instance);
      setState('lost');
      say('The graphics card stopped drawing for this page (the browser lost its WebGL context, ' +
          'as after a graphics reset, or when a phone puts a page aside). The viewer starts ' +
          'again by itself when the browser gives the context back; if it does not, press ' +
          'Enter, tap, or reload the page.');
    });
    canvas.addEventListener('webglcontextrestored', () => {
      if (instance === current && instance.lost) {
        start(instance.files);
      }
    });
  }

  // Starts a fresh program with `files` (name -> bytes) and the shipped files for the others.
  function start(files) {
    if (!program) {
      // The first start waits for the program.
      waiting = files;
      return;
    }
    if (current && !current.ended) {
      if (!current.started) {
        // Still loading: replaced as soon as it runs or ends.
        waiting = files;
        return;
      }
      stop(current);
    }
    say('');
    setState('starting');
    robotPage.starts++;
    robotPage.frames = 0;
    robotPage.keyFrames = [];
    const instance = { canvas: freshCanvas(), files, ready: false, started: false, ended: false,
                       stopped: false, lost: false, noWebGL: false };
    const module = {
      canvas: instance.canvas,
      // The program compiled once, instantiated afresh.
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(program.binary, imports).then(
          (made) => receive(made, program.binary),
          (error) => programFailed(new Error(
            `${programScript} and ${programBinary} do not belong together (${error.message})`)));
        return {};
      },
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
        instance.ready = true;
        robotPage.readyAt = performance.now();
      },
      postRun: [() => {
        robotPage.startedAt = performance.now();
        if (instance.ended) {
          return;
        }
        instance.started = true;
        setState('running');
        startedWithout(instance);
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
    watchContext(instance);
    program.factory(module).catch((error) => {
      if (instance === current && !instance.stopped) {
        programFailed(error);
      }
    });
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

  // The largest file that the converter takes, in bytes: its memory ends at 4 GiB, and it holds
  // the whole file there beside the model that it makes of it.
  const largestToConvert = 2 * 1024 ** 3;
  // Why a file is refused when it is larger than that, or when reading it ran out of memory.
  const tooLargeReason = 'it is too large for the browser\'s memory';

  // Why the browser could not read a file, from the error that reading it gave.
  function unreadableReason(error) {
    switch (error && error.name) {
      case 'NotFoundError':
        return 'it is no longer there (moved or removed)';
      case 'NotReadableError':
        return 'the browser cannot read it (too large, or not readable)';
      case 'RangeError':
        return tooLargeReason;
      default:
        return String((error && error.message) || error);
    }
  }

  // Says that `file` could not be read, and why (`reason`, in words).
  function unreadable(file, reason) {
    say(`${file.name} could not be read: ${reason}. The viewer goes on as it was.`,
        fileLineSeconds);
  }

  // A dropped or chosen file, for the viewer or the converter: the viewer's own two files read
  // whole (their bytes); any other the file itself, which the converter reads from where the
  // browser holds it, once a first byte of it has been read here. Resolves to { data }, or to {
  // reason } (in words) when the browser cannot read it.
  async function readFile(file) {
    try {
      if (file.name === modelName || file.name === imageName) {
        return { data: new Uint8Array(await file.arrayBuffer()) };
      }
      if (file.size > largestToConvert) {
        return { reason: tooLargeReason };
      }
      // Its first byte, read here so that a file that cannot be read is said at once. Chromium
      // gives a file removed since it was chosen the size 0, or no bytes of a part of it, with
      // no error: an empty file is read whole, which gives the error.
      const first = await (file.size > 1 ? file.slice(0, 1) : file).arrayBuffer();
      if (first.byteLength < Math.min(1, file.size)) {
        throw new DOMException(file.name, 'NotFoundError');
      }
      return { data: file };
    } catch (error) {
      return { reason: unreadableReason(error) };
    }
  }

  // Dropped or chosen files, once all of them are read (when one cannot be read, the running
  // viewer goes on): the viewer's own go to it as they are, others are converted by robot-import
  // first (convert.js); the viewer starts afresh only when there is something to show, and goes
  // on as it was otherwise.
  async function takeFiles(list) {
    robotPage.takenAt = performance.now();
    // The files themselves, now: the picker's list empties when it is reset. All are read at
    // once; the first in the list that cannot be read is said.
    const chosen = Array.from(list);
    const read = await Promise.all(chosen.map(readFile));
    const given = {};
    for (const [k, file] of chosen.entries()) {
      if (read[k].reason) {
        unreadable(file, read[k].reason);
        return;
      }
      given[file.name] = read[k].data;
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

  // The site's service worker (service_worker.js) keeps the page's files, so that the page starts
  // without the network after one visit; it is registered after the first frame, in idle time,
  // so that it takes nothing from the first start. Where the browser has no worker for the page
  // (a plain http:// host other than this machine, storage refused, a private window), the page
  // goes on as it is, and says nothing. When a new version of the site has been kept whole, the
  // page, which has its program by now, lets its worker take over from the one that served it,
  // and says that a reload starts it. (robotPage.worker: 'none', 'registering', 'registered',
  // 'failed'; newVersion: a new version took over.)
  robotPage.worker = 'none';
  robotPage.newVersion = false;
  function keepOffline() {
    const workers = navigator.serviceWorker;
    if (!workers || !window.isSecureContext || robotPage.worker !== 'none') {
      return;
    }
    robotPage.worker = 'registering';
    const idle = window.requestIdleCallback || ((callback) => setTimeout(callback, 0));
    idle(() => {
      const servedByWorker = Boolean(workers.controller);
      workers.addEventListener('controllerchange', () => {
        if (servedByWorker && !robotPage.newVersion) {
          robotPage.newVersion = true;
          say('A new version of the viewer is ready: reload the page to start it.');
        }
      });
      workers.register('service_worker.js').then((registration) => {
        // A browser's automation may stand in for the registration with none.
        if (!registration) {
          robotPage.worker = 'failed';
          return;
        }
        robotPage.worker = 'registered';
        // A new version, kept whole, waits for a started page to let it take over.
        const takeOver = () => {
          if (registration.waiting && workers.controller) {
            registration.waiting.postMessage('take over');
          }
        };
        registration.addEventListener('updatefound', () => {
          const worker = registration.installing;
          worker.addEventListener('statechange', takeOver);
        });
        takeOver();
      }, () => {
        robotPage.worker = 'failed';
      });
    });
  }

  // Registered before the program's own keyboard handling, so that the frame count is the one
  // before the program sees the key.
  window.addEventListener('keydown', (event) => {
    robotPage.keyFrames.push({ key: event.key, frame: robotPage.frames });
    hideNote();
    const running = current && !current.ended;
    if (!running && event.key === 'Enter' && current) {
      start(current.files);
    } else if ((event.key === 'f' || event.key === 'F') && !event.ctrlKey && !event.altKey &&
               !event.metaKey) {
      // The viewer ignores f (it only draws a frame more).
      toggleFullScreen();
    }
  }, true);
  // Anything else that goes wrong, uncaught, is said with its own message, as a last resort. An
  // error of the program (its code or the GL emulation's) ends it, so that it does not repeat at
  // every frame. The program's exit ends it with an exception, which is no error.
  function uncaught(event, error) {
    if (error && error.name === 'ExitStatus') {
      event.preventDefault();
      return;
    }
    const message = (error && error.message) || String(error || event.message);
    const fromProgram = /robot\.js|wasm-function/.test((error && error.stack) || '');
    if (fromProgram && current && !current.ended) {
      stop(current);
      setState('ended');
      say(`The viewer stopped on an error: ${message}. Press Enter, or tap or click anywhere, ` +
          'to start it again.');
    } else {
      say(`Something went wrong in the page: ${message}. Reloading the page may help.`);
    }
  }
  window.addEventListener('error', (event) => uncaught(event, event.error));
  window.addEventListener('unhandledrejection', (event) => uncaught(event, event.reason));
  window.addEventListener('resize', fit);
  // A browser may let go of a hidden page's picture: it is drawn again when the page is shown.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) {
      redraw();
    }
  });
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
  // Files are coming: the converter is fetched and compiled while they are dragged or chosen.
  const prepareConverter = () => loadConverter().then((c) => c.prepare(), () => {});
  window.addEventListener('dragenter', prepareConverter);
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    takeFiles(event.dataTransfer.files);
  });
  document.getElementById('choose').addEventListener('click', () => {
    prepareConverter();
    picker.click();
  });
  picker.addEventListener('change', () => {
    takeFiles(picker.files);
    picker.value = '';
  });

  showNote(10);
  // Everything downloads at once, the program and the files it reads, once the note is painted
  // (after the next frame), so that the downloads do not hold up its first paint.
  requestAnimationFrame(() => setTimeout(() => {
    shippedFetched = Promise.all([fetchShipped(modelName), fetchShipped(imageName)]);
    loadProgram().then((loadedProgram) => {
      program = loadedProgram;
      const files = waiting || {};
      waiting = null;
      start(files);
    }, programFailed);
  }, 0));
})();
