// The WebAssembly robot-import on the command line, under node, as the page runs it: the files
// of the current directory (its regular files, not its folders) are written into the module's
// file system, robot-import runs there with the arguments given, and what it wrote there is
// written back. Its standard output, standard error and exit status are robot-import's. The
// import tests run it beside the native robot-import on the same files and compare.
//
// Usage: node run_import.js ROBOT-IMPORT.JS ARG...
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const { instantiateRobotImport, runRobotImport } = require('../convert_run.js');

async function main() {
  const [moduleFile, ...args] = process.argv.slice(2);
  const create = require(path.resolve(moduleFile));
  const files = {};
  for (const entry of fs.readdirSync('.', { withFileTypes: true })) {
    if (entry.isFile()) {
      files[entry.name] = fs.readFileSync(entry.name);
    }
  }
  // The WebAssembly given as bytes: this emscripten's node support would fetch it otherwise.
  const wasmBinary = fs.readFileSync(moduleFile.replace(/\.js$/, '.wasm'));
  const result = await runRobotImport(await instantiateRobotImport(create, { wasmBinary }), files,
                                      args);
  for (const [name, bytes] of Object.entries(result.written)) {
    fs.writeFileSync(name, bytes);
  }
  process.stdout.write(result.out);
  process.stderr.write(result.err);
  process.exitCode = result.status;
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 70;
});
