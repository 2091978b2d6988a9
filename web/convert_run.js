// One run of robot-import built for WebAssembly (robot-import.js, createRobotImport): a fresh
// instance of the module (made before the files are there), the given files written into its
// file system, robot-import's command line, and what it printed, its exit status and the files
// it wrote. The page's worker (convert_worker.js) and the tests under node (test/run_import.js)
// both run it this way.
'use strict';

// Whether `data` is a Blob (a dropped File), not bytes.
function isBlob(data) {
  return typeof Blob !== 'undefined' && data instanceof Blob;
}

// A File smaller than this, in bytes, is read whole before the run, into robot-import's memory
// file system: each read that robot-import makes from a File where the browser holds it is a
// round trip to the browser's process (half a millisecond to a few), and the library reads a
// file several times (to tell its kind, then whole). A larger one is read where the browser holds
// it, so that its bytes are not held twice.
const readWholeBelow = 16 * 1024 * 1024;

// Writes `bytes` as the file `path` of `module`'s file system, which keeps them without a copy.
function writeBytes(module, path, bytes) {
  const stream = module.FS.open(path, 'w');
  module.FS.write(stream, bytes, 0, bytes.length, 0, true);
  module.FS.close(stream);
}

// A fresh instance of the module, ready for one run of robot-import: `create` is
// createRobotImport, `moduleOptions` more of the module's settings (the worker's already
// compiled WebAssembly). Made before the files are there, so that a run begins with them (the
// page's worker makes the next one while it waits). Resolves to what runRobotImport takes.
async function instantiateRobotImport(create, moduleOptions) {
  const instance = { module: null, out: '', err: '', status: null };
  instance.module = await create(Object.assign({
    // Emscripten hands the standard streams over line by line, without the line's end.
    print: (line) => { instance.out += line + '\n'; },
    printErr: (line) => { instance.err += line + '\n'; },
    // exit() from anywhere in robot-import unwinds it with this exception; callMain catches it.
    quit: (code, toThrow) => {
      instance.status = code;
      throw toThrow;
    },
  }, moduleOptions || {}));
  instance.module.FS.mkdir('/work');
  instance.module.FS.chdir('/work');
  return instance;
}

// Runs robot-import once in `instance` (from instantiateRobotImport; used once). `files`: name
// -> bytes (written into the instance's working directory) or name -> Blob (a dropped File:
// read by robot-import from where the browser holds it, through a link in the working
// directory, without a copy made first, in a worker only; or, when small, read whole first).
// `args`: the command line after the program's name. Resolves to
// { status, out, err, written, fault, memory }: robot-import's exit status, standard output and
// error, the files of the working directory that it wrote (name -> bytes), when the module
// itself ended under it the runtime's words for why (else null), and the size of its
// WebAssembly memory at the end, in bytes: the most it held at once (it grows, never shrinks).
async function runRobotImport(instance, files, args) {
  const module = instance.module;
  let fault = null;
  // Files given as Blobs are linked into the working directory: the large ones from where the
  // browser holds them (/given), the small ones from their bytes, read whole (/read), all of
  // them at once.
  const large = Object.entries(files).filter(([, data]) => isBlob(data) &&
                                                           data.size >= readWholeBelow);
  if (large.length > 0) {
    module.FS.mkdir('/given');
    module.FS.mount(module.WORKERFS, { blobs: large.map(([name, data]) => ({ name, data })) },
                    '/given');
  }
  module.FS.mkdir('/read');
  await Promise.all(Object.entries(files).map(async ([name, data]) => {
    if (!isBlob(data)) {
      writeBytes(module, name, data);
    } else if (data.size >= readWholeBelow) {
      module.FS.symlink('/given/' + name, name);
    } else {
      writeBytes(module, '/read/' + name, new Uint8Array(await data.arrayBuffer()));
      module.FS.symlink('/read/' + name, name);
    }
  }));
  try {
    const returned = module.callMain(args);
    if (instance.status === null) {
      instance.status = returned;
    }
  } catch (e) {
    // Emscripten's own end of the program (out of memory where nothing catches it, a fault of
    // a library: an abort, "memory access out of bounds", "unreachable"): said in one line, as
    // robot-import's own messages are.
    if (instance.status === null || instance.status === 0) {
      instance.status = 1;
    }
    fault = String(e && e.message ? e.message : e).split('\n')[0];
    instance.err += 'robot-import: stopped: ' + fault + '\n';
  }
  const written = {};
  for (const name of module.FS.readdir('.')) {
    // Not its folders, nor the links to the Blobs given (a file written over one replaces it).
    if (name === '.' || name === '..' || !module.FS.isFile(module.FS.lstat(name).mode)) {
      continue;
    }
    const bytes = module.FS.readFile(name);
    const given = files[name];
    if (!given || isBlob(given) || given.length !== bytes.length ||
        given.some((b, k) => b !== bytes[k])) {
      written[name] = bytes;
    }
  }
  return { status: instance.status, out: instance.out, err: instance.err, written, fault,
           memory: module.HEAP8.length };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { instantiateRobotImport, runRobotImport };
}
