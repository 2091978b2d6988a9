// Dropped and chosen files, turned into the viewer's two files by robot-import in a Web Worker
// (convert_worker.js, started at the first file that needs it; nothing of the converter is
// fetched before). A file named exactly head.obj or wall7.bmp goes to the viewer as it is; any
// other model or picture that robot-import reads is converted with its `model` or `texture`
// command, and the files dropped with it (a glTF's .bin, an OBJ's .mtl) are there for it to
// read. A line says what is being done and what robot-import said; the converted files can be
// downloaded.
'use strict';

window.robotConvert = (function () {
  const modelName = 'head.obj';
  const imageName = 'wall7.bmp';
  // What robot-import reads in the browser: the importers of its build (web/import/) and stb's
  // pictures.
  const modelTypes = ['obj', 'ply', 'stl', 'gltf', 'glb', 'fbx', '3ds', 'dae', 'zae'];
  const pictureTypes = ['png', 'jpg', 'jpeg', 'bmp', 'tga', 'gif', 'psd', 'pnm', 'ppm', 'pgm'];

  // The worker, its requests waiting for an answer (id -> { resolve, onStep }), and the next id.
  let worker = null;
  const waiting = new Map();
  let nextId = 1;
  // Download links of the converted files now shown (name -> object URL).
  const downloads = {};

  // The line: what is being done, then what robot-import said, and the download links.
  const line = document.createElement('p');
  line.id = 'convert';
  line.setAttribute('role', 'status');
  line.hidden = true;
  // At the top, clear of the page's note and status lines; styled here, so that the page's
  // stylesheet (part of its first load) carries nothing of the converter.
  line.style.cssText = 'position: fixed; left: 0; right: 0; top: 0; margin: 0; ' +
    'padding: 0.4em 1em; font: 14px/1.4 system-ui, sans-serif; color: #eee; ' +
    'background: rgba(0, 0, 0, 0.7);';
  const text = document.createElement('span');
  const links = document.createElement('span');
  line.append(text, links);
  document.body.append(line);

  // What tests and the benchmark read: 'idle', 'converting', 'done' or 'failed' after the last
  // files; what robot-import said; how many drops or choices were taken, how long the last took,
  // from the files handed over to the viewer's files ready (milliseconds), and how many frames
  // the viewer drew meanwhile.
  const state = { state: 'idle', said: '', taken: 0, ms: 0, frames: 0 };

  function show(message) {
    text.textContent = message;
    line.hidden = !message && links.childElementCount === 0;
  }

  function typeOf(name) {
    const dot = name.lastIndexOf('.');
    return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
  }

  function failAll(message) {
    for (const [id, request] of waiting) {
      waiting.delete(id);
      request.resolve({ status: 1, out: '', err: message, written: {} });
    }
    worker = null;
  }

  function startWorker() {
    worker = new Worker('convert_worker.js');
    worker.onmessage = (event) => {
      const request = waiting.get(event.data.id);
      if (!request) {
        return;
      }
      if (event.data.step) {
        request.onStep(event.data.step);
      } else {
        waiting.delete(event.data.id);
        request.resolve(event.data.result);
      }
    };
    // A worker that failed (it could not be fetched, or it ran out of memory) is started afresh
    // at the next file.
    worker.onerror = (event) => {
      event.preventDefault();
      const failed = worker;
      failAll('robot-import stopped: ' + (event.message || 'the converter failed'));
      failed.terminate();
    };
  }

  // Runs `robot-import COMMAND NAME` in the worker with `files`; resolves to its result.
  function run(command, name, files, onStep) {
    if (!worker) {
      startWorker();
    }
    const id = nextId++;
    return new Promise((resolve) => {
      waiting.set(id, { resolve, onStep });
      worker.postMessage({ id, command, name, files });
    });
  }

  // What robot-import said, in one line: its messages (a simplification, a warning) and what it
  // wrote; or its error alone.
  function said(result) {
    const lines = (result.err + result.out).split('\n').map((l) => l.trim()).filter((l) => l);
    if (result.status !== 0) {
      const error = lines.length ? lines[lines.length - 1] : 'robot-import failed';
      // WebAssembly's memory ends at 2 GiB, far below the desktop's.
      return /bad_alloc|out of memory/i.test(error)
        ? error + ': the model is too large for the browser\'s memory' : error;
    }
    return lines.join(' — ');
  }

  function offerDownload(name, bytes) {
    if (downloads[name]) {
      URL.revokeObjectURL(downloads[name]);
    }
    downloads[name] = URL.createObjectURL(new Blob([bytes]));
    let link = links.querySelector('a[download="' + name + '"]');
    if (!link) {
      link = document.createElement('a');
      link.download = name;
      link.style.cssText = 'color: #9cf; margin-left: 0.6em;';
      link.textContent = 'download ' + name;
      links.append(' ', link);
    }
    link.href = downloads[name];
  }

  // Converts what needs it of the files of a drop or a choice (name -> bytes). Resolves to the
  // viewer's files to start with (name -> bytes), or null when there are none (the line says
  // why).
  async function take(given) {
    const began = performance.now();
    const framesBefore = window.robotPage.frames;
    try {
      return await convert(given);
    } finally {
      state.ms = performance.now() - began;
      state.frames = window.robotPage.frames - framesBefore;
      state.taken++;
    }
  }

  async function convert(given) {
    const names = Object.keys(given);
    const viewerFiles = {};
    const conversions = [];
    for (const [command, output, types] of [['model', modelName, modelTypes],
                                            ['texture', imageName, pictureTypes]]) {
      if (given[output]) {
        viewerFiles[output] = given[output];
        continue;
      }
      const name = names.find((n) => types.includes(typeOf(n)));
      if (name) {
        conversions.push({ command, output, name });
      }
    }
    if (conversions.length === 0 && Object.keys(viewerFiles).length === 0) {
      show('robot-import reads none of these: ' + names.join(', ') + '. Drop a model (OBJ, ' +
           'glTF, GLB, STL, PLY, FBX, 3DS, DAE) or a picture (PNG, JPEG, BMP, TGA, GIF).');
      state.state = 'failed';
      return null;
    }
    state.state = 'converting';
    const messages = [];
    let failed = false;
    for (const c of conversions) {
      show('Converting ' + c.name + ' with robot-import…');
      const result = await run(c.command, c.name, given,
                               (step) => show(c.name + ': ' + step + '…'));
      const bytes = result.written[c.output];
      if (result.status === 0 && bytes) {
        viewerFiles[c.output] = bytes;
        offerDownload(c.output, bytes);
      } else {
        failed = true;
      }
      messages.push(said(result));
    }
    state.said = messages.join(' ');
    state.state = failed ? 'failed' : 'done';
    if (failed) {
      show(state.said + ' The viewer goes on as it was.');
      return null;
    }
    show(state.said);
    return viewerFiles;
  }

  return { take, state, modelTypes, pictureTypes };
})();
