// The page's converter: robot-import (robot-import.js and robot-import.wasm) in a Web Worker, so
// that the page goes on drawing while a large model converts, and can end a conversion that
// runs too long by terminating the worker. The page starts it at the first file that needs
// converting; its WebAssembly is fetched and compiled then, once, and every conversion runs in a
// fresh instance of it (its own file system, and its memory given back when it ends), made while
// the worker waits for the files.
//
// Messages in: { compiled } (robot-import's compiled WebAssembly, from an earlier worker);
// { compile } (fetch and compile it now: files are coming); { id, command ('model' or
// 'texture'), name (the file to convert), files (name -> bytes or File: that file and any it
// refers to) }. Messages out: { alive } once the worker holds its lock (below); { compiled }
// once it has compiled robot-import; { id, step } while it fetches robot-import; { id, started }
// when robot-import starts; { id, timeLimit } (in seconds) when robot-import has told the time
// limit of its conversion; { id, progress: { step, share } } from robot-import's own progress
// (its step, empty between steps, and the share of it done, 0 to 1, or -1 when not known); then
// { id, result: { status, out, err, written } } (convert_run.js).
'use strict';

// A lock named after the worker (its name, given by the page), held as long as the worker lives:
// the page asks for the same lock and is given it when the worker has ended, however it ended
// (the browser stopped it, it ran out of memory), with or without an error event. Browsers that
// lack Web Locks (or pages not served from a secure origin) go without.
if (self.navigator.locks && self.name) {
  self.navigator.locks.request(self.name, () => {
    self.postMessage({ alive: true });
    return new Promise(() => {});
  });
}

importScripts('convert_run.js', 'robot-import.js');

// The compiled converter: a promise, made at the first conversion, or given by the page when an
// earlier worker compiled it (a message { compiled }).
let compiled = null;
// The next conversion's instance of robot-import, made as soon as the converter is compiled,
// while the worker waits for files: a promise, or null (made at the conversion then).
let nextInstance = null;
// The id of the conversion now running, to which robot-import's progress belongs.
let running = 0;

async function compile() {
  const response = await fetch('robot-import.wasm');
  if (!response.ok) {
    throw new Error('robot-import.wasm: ' + response.status + ' ' + response.statusText);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

// A fresh instance of the compiled robot-import (convert_run.js).
async function instantiate() {
  const wasm = await compiled;
  return instantiateRobotImport(createRobotImport, {
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    // Called by robot-import itself, from inside its run: posted at once, so the page's line
    // moves while the run goes on.
    onProgress(step, share) {
      self.postMessage({ id: running, progress: { step, share } });
    },
    // Called by robot-import as it starts on the file: the time limit of its conversion.
    onTimeLimit(seconds) {
      self.postMessage({ id: running, timeLimit: seconds });
    },
  });
}

// Makes the next conversion's instance, once the converter is compiled. A failure is the
// conversion's to say, when it takes the instance.
function prepareInstance() {
  nextInstance = instantiate();
  nextInstance.catch(() => {});
}

// Starts fetching and compiling robot-import, unless that is done or under way. The compiled
// module is handed to the page, for the workers after this one (where a browser cannot pass a
// compiled module on, they fetch and compile it again).
function startCompiling() {
  if (!compiled) {
    compiled = compile();
    compiled.then((wasm) => self.postMessage({ compiled: wasm })).catch(() => {});
    prepareInstance();
  }
}

self.onmessage = async (event) => {
  if (event.data.compiled) {
    compiled = Promise.resolve(event.data.compiled);
    prepareInstance();
    return;
  }
  if (event.data.compile) {
    startCompiling();
    return;
  }
  const { id, command, name, files } = event.data;
  let result;
  try {
    if (!compiled) {
      self.postMessage({ id, step: 'fetching robot-import' });
      startCompiling();
    }
    // Taken at once: the next message's conversion makes one of its own.
    const taken = nextInstance || instantiate();
    nextInstance = null;
    const instance = await taken;
    running = id;
    self.postMessage({ id, started: true });
    // "--": a file whose name starts with "-" is still the file, not an option.
    result = await runRobotImport(instance, files, [command, '--', name]);
  } catch (e) {
    // Fetched again at the next file, should the network have failed this time.
    compiled = null;
    nextInstance = null;
    result = { status: 1, out: '', written: {},
               err: 'robot-import could not be started: ' + (e && e.message ? e.message : e) };
  }
  const transfer = Object.values(result.written).map((bytes) => bytes.buffer);
  self.postMessage({ id, result }, transfer);
};
