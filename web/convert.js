// Dropped and chosen files, turned into the viewer's two files by robot-import in a Web Worker
// (convert_worker.js, started at the first file that needs it; nothing of the converter is
// fetched before). A file named exactly head.obj or wall7.bmp goes to the viewer as it is; any
// other model or picture that robot-import reads (the formats the note names) is converted
// with its `model` or `texture` command, and the files dropped with it (a glTF's .bin, an OBJ's
// .mtl) are there for it to read. A line says what is being done, how far robot-import is, and
// what it said; the converted files can be downloaded. A conversion that runs past its time
// limit, or that the Cancel button beside the line stops, is ended with its worker; so is one
// whose worker dies: the line says so, and the running viewer goes on.
'use strict';

window.robotConvert = (function () {
  const modelName = 'head.obj';
  const imageName = 'wall7.bmp';

  // How long a conversion may run before it is ended, in whole seconds: the time limit that
  // robot-import tells as it starts on the file, `told` (its default on the desktop, by its own
  // rule: tools/robot_import/guard.h). `?time-limit=SECONDS` in the page's address sets another,
  // as robot-import's --time-limit does (the browser tests set a short one so).
  function limitSeconds(told) {
    const asked = Number(new URLSearchParams(window.location.search).get('time-limit'));
    return asked > 0 ? asked : told;
  }

  // The longest wait a browser's timer takes, in milliseconds (about 24.8 days).
  const longestTimer = 2 ** 31 - 1;

  // The runtime's and robot-import's words for memory run out.
  const outOfMemory = /bad_alloc|out of memory|\bOOM\b|enlarge memory/i;

  // How often the converting line is redrawn, in milliseconds: its seconds move even while
  // robot-import reports nothing.
  const redrawInterval = 250;

  // The formats the note names (index.html, read by page.js): a name and the file name endings
  // of each.
  const formats = window.robotFormats;
  const endingsOf = (kind) => formats[kind].flatMap(([, endings]) => endings.split(' '));
  const namesOf = (kind) => formats[kind].map(([name]) => name).join(', ');
  const modelTypes = endingsOf('model');
  const pictureTypes = endingsOf('picture');

  // The worker now running, { worker, lock, ended, compileAsked (told to compile robot-import
  // already) }, or null: the next file starts one. Its requests waiting for an answer (id -> {
  // name, resolve, onStep, onStarted, onProgress, timer }), and the next id.
  let current = null;
  const waiting = new Map();
  let nextId = 1;
  // robot-import's WebAssembly as the first worker compiled it, handed to every later one. Each
  // worker is ended once its conversions are done, so that all the memory they took (up to
  // 4 GiB a run) goes back at once, however long the browser would wait to collect it.
  let compiled = null;
  // Download links of the converted files now shown (name -> object URL).
  const downloads = {};
  // The conversion on the line: { name, step, share, since (ms, of the step), began (ms, of the
  // run) }, or null; and the timer that redraws it.
  let shown = null;
  let redrawTimer = 0;

  // The line: what is being done, then what robot-import said, the Cancel button (there only
  // while a conversion runs), and the download links.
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
  const cancel = document.createElement('button');
  cancel.type = 'button';
  cancel.id = 'convert-cancel';
  cancel.textContent = 'Cancel';
  cancel.style.cssText = 'margin-left: 0.8em; font: inherit;';
  cancel.addEventListener('click', () => endWorker(() => ({ cancelled: true })));
  const links = document.createElement('span');
  line.append(text, links);
  // Among the page's content (its main landmark, where it has one).
  (document.querySelector('main') || document.body).append(line);

  // What tests and the benchmark read: 'idle', 'converting', 'done', 'failed' or 'cancelled'
  // after the last files; what robot-import said; how many drops or choices were taken, how
  // long the last took, from the drop or choice to the viewer's files ready (milliseconds),
  // how many frames the viewer drew meanwhile, and the largest WebAssembly memory that one of
  // its conversions held (bytes).
  const state = { state: 'idle', said: '', taken: 0, ms: 0, frames: 0, memory: 0 };

  function show(message) {
    text.textContent = message;
    line.hidden = !message && links.childElementCount === 0;
  }

  // The converting line: the file, robot-import's step and how far it is (as its progress line
  // on a terminal says it), and the seconds of the step.
  function redraw() {
    if (!shown) {
      return;
    }
    const now = performance.now();
    if (!shown.step) {
      const seconds = Math.floor((now - shown.began) / 1000);
      show(`Converting ${shown.name} with robot-import…` + (seconds > 0 ? ` ${seconds} s` : ''));
      return;
    }
    const share = shown.share >= 0 ? ` ${Math.floor(shown.share * 100)} %,` : '';
    show(`Converting ${shown.name}: ${shown.step}…${share} ` +
         `${Math.floor((now - shown.since) / 1000)} s`);
  }

  function showConverting(name) {
    shown = { name, step: '', share: -1, since: 0, began: performance.now() };
    redraw();
    clearInterval(redrawTimer);
    redrawTimer = setInterval(redraw, redrawInterval);
  }

  function stopShowing() {
    shown = null;
    cancel.remove();
    clearInterval(redrawTimer);
  }

  // The size of a given file, bytes or a File, in bytes.
  function sizeOf(data) {
    return data instanceof Blob ? data.size : data.length;
  }

  function typeOf(name) {
    const dot = name.lastIndexOf('.');
    return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
  }

  // Ends the running worker at once, and every request waiting for it with the result that
  // `resultOf(request)` makes: the next file starts a fresh worker.
  function endWorker(resultOf) {
    if (!current) {
      return;
    }
    current.ended = true;
    current.worker.terminate();
    current = null;
    for (const [id, request] of waiting) {
      waiting.delete(id);
      clearTimeout(request.timer);
      request.resolve(resultOf(request));
    }
  }

  // A failed run's result, with robot-import's name before `what` as in its own messages.
  function failure(request, what) {
    return { status: 1, out: '', err: `robot-import: ${request.name}: ${what}`, written: {},
             fault: null };
  }

  // What the conversion `c` ({ command, name }) says when the library reading its file did not
  // finish, `how`: in the words of robot-import on the desktop when its reading process
  // crashes or runs past its time limit (the page knows no signal), the format named as there.
  function libraryStopped(c, how) {
    const library = c.command === 'texture' ? 'picture library' : 'model library';
    const type = typeOf(c.name);
    const format = ['gltf', 'glb'].includes(type) ? 'glTF' : type.toUpperCase();
    return `the ${library} ${how} while reading it: the file is damaged, or ` +
           (format ? `uses a form of ${format}` : 'in a form') + ' that it cannot read';
  }

  // The worker has ended by itself, or failed: `reason` is what the browser said, if anything.
  function workerDied(record, reason) {
    if (record !== current) {
      return;
    }
    endWorker((request) => failure(request, 'the converter stopped before it had finished' +
                                             (reason ? ': ' + reason : '')));
  }

  // From the moment robot-import tells the time limit of its conversion, `told` seconds, the
  // limit runs.
  function startLimit(request, told) {
    const seconds = limitSeconds(told);
    request.timer = setTimeout(() => endWorker((r) => failure(r, r === request
      ? libraryStopped(r, `ran past the time limit of ${seconds} s`) +
        ' (?time-limit=SECONDS in the page\'s address sets another limit)'
      : 'not converted: the converter was stopped for the file before it')),
    Math.min(seconds * 1000, longestTimer));
  }

  function startWorker() {
    // The lock that the worker holds while it lives (convert_worker.js), unique to it.
    const record = { worker: null, ended: false, compileAsked: false,
                     lock: `robot-import-worker-${Date.now()}-${Math.random()}` };
    record.worker = new Worker('convert_worker.js', { name: record.lock });
    record.worker.onmessage = (event) => {
      const message = event.data;
      if (message.alive) {
        watch(record);
        return;
      }
      if (message.compiled) {
        compiled = message.compiled;
        return;
      }
      const request = waiting.get(message.id);
      if (!request || record.ended) {
        return;
      }
      if (message.step) {
        request.onStep(message.step);
      } else if (message.started) {
        request.onStarted();
      } else if (message.timeLimit) {
        startLimit(request, message.timeLimit);
      } else if (message.progress) {
        request.onProgress(message.progress.step, message.progress.share);
      } else {
        waiting.delete(message.id);
        clearTimeout(request.timer);
        if (waiting.size === 0) {
          retireWorker(record);
        }
        request.resolve(message.result);
      }
    };
    // A script error in the worker, or a worker that could not be fetched.
    record.worker.onerror = (event) => {
      event.preventDefault();
      workerDied(record, event.message || 'its worker failed');
    };
    if (compiled) {
      record.worker.postMessage({ compiled });
    }
    current = record;
  }

  // Ends the worker `record`, whose conversions are all done, and starts the next file's: it
  // loads robot-import's script and takes its compiled WebAssembly while nothing converts.
  function retireWorker(record) {
    record.ended = true;
    record.worker.terminate();
    if (current === record) {
      current = null;
      // Once the page has taken the result.
      setTimeout(() => {
        if (!current) {
          startWorker();
        }
      }, 0);
    }
  }

  // Files are coming (dragged over the page, or the picker opened): a worker is started, and
  // robot-import fetched and compiled in it, if that is not done yet. Told once per worker:
  // dragenter comes at every element that a drag crosses.
  function prepare() {
    if (!current) {
      startWorker();
    }
    if (!compiled && !current.compileAsked) {
      current.compileAsked = true;
      current.worker.postMessage({ compile: true });
    }
  }

  // Waits for the worker's lock: given when the worker has ended, however it ended.
  function watch(record) {
    if (!navigator.locks) {
      return;
    }
    navigator.locks.request(record.lock, () => {
      if (!record.ended) {
        workerDied(record, 'the browser ended its worker (perhaps for want of memory)');
      }
    }).catch(() => {});
  }

  // Runs `robot-import COMMAND NAME` in the worker with `files`; resolves to its result, or to
  // { cancelled: true }. `hooks`: onStep(text) while it fetches robot-import, onStarted(),
  // onProgress(step, share) from robot-import's own progress.
  function run(command, name, files, hooks) {
    if (!current) {
      startWorker();
    }
    const id = nextId++;
    return new Promise((resolve) => {
      waiting.set(id, Object.assign({ command, name, resolve, timer: 0 }, hooks));
      current.worker.postMessage({ id, command, name, files });
    });
  }

  // What robot-import said about the conversion `c`, in one line: its messages (a
  // simplification, a warning) and what it wrote; or its error alone.
  function said(c, result) {
    const lines = (result.err + result.out).split('\n').map((l) => l.trim()).filter((l) => l);
    // 32-bit WebAssembly's memory ends at 4 GiB, below the desktop's.
    const tooLarge = ': the model is too large for the browser\'s memory (a file of ' +
      (c.bytes >= 1e6 ? Math.round(c.bytes / 1e6) + ' MB' : Math.ceil(c.bytes / 1e3) + ' KB') +
      '; the converter has 4 GiB)';
    if (result.fault) {
      return `robot-import: ${c.name}: ` + (outOfMemory.test(result.fault)
        ? 'ran out of memory' + tooLarge : libraryStopped(c, 'stopped'));
    }
    if (result.status !== 0) {
      const error = lines.length ? lines[lines.length - 1] : 'robot-import failed';
      return outOfMemory.test(error) ? error + tooLarge : error;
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

  // Converts what needs it of the files of a drop or a choice (name -> bytes, or the File itself
  // for those that robot-import reads). Resolves to the
  // viewer's files to start with (name -> bytes), or null when there are none (the line says
  // why).
  async function take(given) {
    const began = window.robotPage.takenAt || performance.now();
    const framesBefore = window.robotPage.frames;
    // The results of its conversions, as they come.
    const results = [];
    try {
      return await convert(given, results);
    } finally {
      stopShowing();
      state.ms = performance.now() - began;
      state.frames = window.robotPage.frames - framesBefore;
      state.memory = Math.max(0, ...results.map((result) => result.memory || 0));
      state.taken++;
    }
  }

  // Runs one conversion, the line showing how far it is; resolves to its result.
  function runShown(c, given) {
    show('Converting ' + c.name + ' with robot-import…');
    text.after(cancel);
    return run(c.command, c.name, given, {
      onStep: (step) => show(c.name + ': ' + step + '…'),
      onStarted: () => showConverting(c.name),
      onProgress: (step, share) => {
        if (!shown) {
          return;
        }
        if (step !== shown.step) {
          shown.since = performance.now();
        }
        Object.assign(shown, { step, share });
        redraw();
      },
    });
  }

  // Converts what needs it of `given` (as take does), each conversion's result added to
  // `results`.
  async function convert(given, results) {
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
        conversions.push({ command, output, name, bytes: sizeOf(given[name]) });
      }
    }
    if (conversions.length === 0 && Object.keys(viewerFiles).length === 0) {
      show('robot-import reads none of these: ' + names.join(', ') + '. Drop a model (' +
           namesOf('model') + ') or a picture (' + namesOf('picture') + ').');
      state.state = 'failed';
      return null;
    }
    state.state = 'converting';
    const messages = [];
    let failed = false;
    for (const c of conversions) {
      const result = await runShown(c, given);
      stopShowing();
      results.push(result);
      if (result.cancelled) {
        state.said = '';
        state.state = 'cancelled';
        show('Cancelled: the conversion of ' + c.name + '. The viewer goes on as it was.');
        return null;
      }
      const bytes = result.written[c.output];
      if (result.status === 0 && bytes) {
        viewerFiles[c.output] = bytes;
        // Once the viewer has its files: the link comes a moment after the head.
        setTimeout(() => offerDownload(c.output, bytes), 0);
      } else {
        failed = true;
      }
      messages.push(said(c, result));
    }
    state.said = messages.join(' ');
    state.state = failed ? 'failed' : 'done';
    if (failed) {
      show(state.said + (/[.!?]$/.test(state.said) ? '' : '.') + ' The viewer goes on as it was.');
      return null;
    }
    show(state.said);
    return viewerFiles;
  }

  return { take, prepare, state, modelTypes, pictureTypes };
})();
