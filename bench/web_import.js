// The page's converter beside the native robot-import, in one run (`make bench-web-import`,
// which `make bench` calls): the converter's size, raw and gzipped, and what the page's first
// load fetches; the time of a conversion in the page (headless Chromium, the file chosen on the
// page until the viewer's files are ready) against the native robot-import's on the same files:
// a glTF of 100,000 triangles, the importer benchmark's OBJ sphere of a million, binary STL
// spheres of 1, 2.5 and 5 million triangles, and a glTF and an OBJ sphere of 3 million; the
// frames the page draws meanwhile (and the glTF again with the viewer ended first, and with the
// head turning, so that every frame is drawn); the memory
// each took, the page's (its converter's WebAssembly memory, and the browser's processes
// together) beside the native robot-import's; and the largest binary STL sphere that the page
// converts.
//
// Usage: node bench/web_import.js [--out FILE] [--runs N] [--largest MILLIONS]
// Environment: as for the browser tests (web/test/convert.test.js), and ROBOT_SPHERE, the
// importer benchmark's sphere writer (import_bench_sphere).
'use strict';

const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { serve, launch, openPage, waitForFrames } = require('../web/test/harness.js');
const { sphere, stl, gltf } = require('../web/test/models.js');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const outFile = option('--out', '');
const runs = Number(option('--runs', '3'));
// The 100,000-triangle glTF, a fraction of a second a run, is converted three times as often:
// its times scatter most, against their size.
const glTFRuns = 3 * runs;
// The largest sphere tried, in millions of triangles (0: none beyond the timed ones).
const largest = Number(option('--largest', '20'));

const siteDir = process.env.ROBOT_WEB_DIR;
const nativeImport = process.env.ROBOT_IMPORT;
const sphereWriter = process.env.ROBOT_SPHERE;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const kb = (bytes) => `${(bytes / 1000).toFixed(0)} KB`;

// The size of a file of the site, raw and gzipped (level 9, as a server would send it).
function sizes(name) {
  const bytes = fs.readFileSync(path.join(siteDir, name));
  return { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
}

// The native robot-import's wall time on `input` in `dir`, one run, in milliseconds.
function nativeMs(dir, input) {
  const began = process.hrtime.bigint();
  execFileSync(nativeImport, ['model', input, '-o', 'native.obj'], { cwd: dir, stdio: 'ignore' });
  return Number(process.hrtime.bigint() - began) / 1e6;
}

// The native robot-import's peak memory on `input` in `dir` (GNU time's maximum resident
// set of one run), in bytes.
function nativePeak(dir, input) {
  const result = spawnSync('/usr/bin/time', ['-f', '%M', nativeImport, 'model', input, '-o',
                                             'native.obj'],
                           { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8' });
  if (result.status !== 0) {
    throw new Error(`robot-import model ${input}: ${result.stderr}`);
  }
  return 1024 * Number(result.stderr.trim().split('\n').pop());
}

// The resident memory of the browser's processes together (every process named chromium or
// chrome: the benchmark's browser is the only one running), in bytes.
function browserResident() {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      if (/^Name:\s*(chromium|chrome)/m.test(status)) {
        total += 1024 * Number((/^VmRSS:\s*(\d+)/m.exec(status) || [0, 0])[1]);
      }
    } catch {
      // The process ended meanwhile.
    }
  }
  return total;
}

// How often the browser's memory is sampled during a conversion, in milliseconds.
const sampleInterval = 100;

// Chooses `files` (paths) on the page and waits for the converter: { ms, state, said,
// frames, memory, browserPeak } (frames: those the viewer drew meanwhile; memory: the largest
// WebAssembly memory of the converter; browserPeak: the most that the browser's processes
// held together during it, above what they held before, in bytes).
async function convertOnPage(page, files) {
  const taken = await page.evaluate(() => (window.robotConvert ? window.robotConvert.state.taken
                                                                : 0));
  const before = browserResident();
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, browserResident()); },
                              sampleInterval);
  try {
    await page.setInputFiles('#picker', files);
    await page.waitForFunction((n) => window.robotConvert && window.robotConvert.state.taken > n,
                               taken, { timeout: 600000 });
  } finally {
    clearInterval(sampler);
  }
  const state = await page.evaluate(() => ({ ...window.robotConvert.state }));
  return { ...state, browserPeak: peak - before };
}

// Waits until the viewer that the last conversion started has drawn its first frames, before the
// native robot-import runs beside the page: those frames are drawn in software here, and would
// take the processor from it.
async function settle(page) {
  await waitForFrames(page, 5);
}

const mib = (bytes) => `${(bytes / 2 ** 20).toFixed(0)} MiB`;

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'robot-bench-convert-'));
  const lines = ['# The page\'s converter', ''];
  const browser = await launch();
  const site = await serve(siteDir);
  try {
    // What the page fetches before any file is dropped, and the converter's files.
    const page = await openPage(browser, site.url, 1280, 1024);
    const firstLoad = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => new URL(entry.name).pathname.slice(1)));
    // What the site has (a browser asks for favicon.ico by itself, which the site may lack).
    const firstFiles = ['index.html', ...firstLoad]
      .filter((name) => fs.existsSync(path.join(siteDir, name)));
    const firstRaw = firstFiles.reduce((sum, name) => sum + sizes(name).raw, 0);
    const firstGzip = firstFiles.reduce((sum, name) => sum + sizes(name).gzip, 0);
    const converter = ['convert.js', 'convert_worker.js', 'convert_run.js', 'robot-import.js',
                       'robot-import.wasm'];
    lines.push('| file | raw | gzipped |', '| --- | --- | --- |');
    for (const name of converter) {
      const s = sizes(name);
      lines.push(`| ${name} | ${kb(s.raw)} | ${kb(s.gzip)} |`);
    }
    const all = converter.map(sizes).reduce((a, s) => ({ raw: a.raw + s.raw,
                                                          gzip: a.gzip + s.gzip }),
                                            { raw: 0, gzip: 0 });
    lines.push(`| the converter, all fetched at the first file | ${kb(all.raw)} | ` +
               `${kb(all.gzip)} |`);
    lines.push(`| the page's first load: ${firstFiles.join(', ')} | ${kb(firstRaw)} | ` +
               `${kb(firstGzip)} |`, '');
    const early = firstFiles.filter((name) => converter.includes(name));
    lines.push(`Of the converter, the first load fetches: ${early.length ? early.join(', ')
                                                                        : 'nothing'}.`, '');

    // The models: a glTF (with its .bin) of 100,000 triangles, and the importer benchmark's
    // sphere.
    const { gltf: json, bin } = gltf(sphere(250, 200), 'ball.bin');
    fs.writeFileSync(path.join(work, 'ball.gltf'), json);
    fs.writeFileSync(path.join(work, 'ball.bin'), bin);
    execFileSync(sphereWriter, ['1000', '500', path.join(work, 'sphere.obj')]);
    execFileSync(sphereWriter, ['1500', '1000', path.join(work, 'sphere3.gltf')]);
    execFileSync(sphereWriter, ['1500', '1000', path.join(work, 'sphere3.obj')]);
    const megabytes = (...names) => (names.reduce((sum, name) =>
      sum + fs.statSync(path.join(work, name)).size, 0) / 1e6).toFixed(0) + ' MB';
    // Each model with how often it is converted: the largest once (a minute or more each).
    const models = [
      ['glTF, 100,000 triangles (ball.gltf and ball.bin)', ['ball.gltf', 'ball.bin'], glTFRuns],
      ['OBJ sphere, 1,000,000 triangles (the importer benchmark\'s)', ['sphere.obj'], runs],
      [`glTF sphere, 3,000,000 triangles (${megabytes('sphere3.gltf', 'sphere3.bin')})`,
       ['sphere3.gltf', 'sphere3.bin'], 1],
      [`OBJ sphere, 3,000,000 triangles (${megabytes('sphere3.obj')})`, ['sphere3.obj'], 1],
    ];
    for (const [segments, rings, count] of [[1000, 500, runs], [1250, 1000, 1], [2500, 1000, 1]]) {
      const name = `sphere-${2 * segments * rings}.stl`;
      fs.writeFileSync(path.join(work, name), stl(sphere(segments, rings)));
      models.push([`binary STL sphere, ${(2 * segments * rings).toLocaleString('en')} ` +
                   `triangles (${(fs.statSync(path.join(work, name)).size / 1e6).toFixed(0)} MB)`,
                   [name], count]);
    }
    // The first conversion fetches and compiles the converter as well.
    const first = await convertOnPage(page, [path.join(work, 'ball.gltf'),
                                             path.join(work, 'ball.bin')]);
    lines.push(`The first file (the glTF) took ${first.ms.toFixed(0)} ms in the page, fetching ` +
               'and compiling the converter included (from this machine\'s own server).', '');
    lines.push(`Conversions of each (median of ${runs}, of the glTF of 100,000 triangles ` +
               `${glTFRuns}; of the 3 and 5 million-triangle spheres and of the 2.5 million ` +
               'one), model command, wall time in the page from the choice of the files to the ' +
               'viewer\'s files ready, each beside a run of the native robot-import just before ' +
               'it:', '',
               '| model | native robot-import | in the page | page / native | frames drawn ' +
               'meanwhile |', '| --- | --- | --- | --- | --- |');
    const memoryLines = ['Peak memory of the same conversions (the last run of each): the ' +
      'native robot-import\'s maximum resident set (GNU time); in the page, the converter\'s ' +
      'WebAssembly memory at its end (it never shrinks), and the most that all the browser\'s ' +
      `processes held together above what they held before the file was chosen (sampled every ` +
      `${sampleInterval} ms):`, '',
      '| model | native | page: converter | page: browser | converter, bytes a triangle |',
      '| --- | --- | --- | --- | --- |'];
    await page.close();
    // Each model in a page of its own, its converter fetched and compiled by a first small file:
    // what one page's conversions leave in memory (old instances of the converter not yet
    // collected) stays out of the next model's.
    const freshPage = async () => {
      const fresh = await openPage(browser, site.url, 1280, 1024);
      await convertOnPage(fresh, [path.join(work, 'ball.gltf'), path.join(work, 'ball.bin')]);
      return fresh;
    };
    for (const [label, files, count] of models) {
      const nativeTimes = [];
      const results = [];
      const modelPage = await freshPage();
      for (let i = 0; i < count; i++) {
        await settle(modelPage);
        nativeTimes.push(nativeMs(work, files[0]));
        results.push(await convertOnPage(modelPage, files.map((f) => path.join(work, f))));
      }
      const native = median(nativeTimes);
      await modelPage.close();
      if (results.some((r) => r.state !== 'done')) {
        throw new Error(`${label}: ${results.map((r) => r.said).join(' / ')}`);
      }
      const ms = median(results.map((r) => r.ms));
      const frames = median(results.map((r) => r.frames));
      lines.push(`| ${label} | ${native.toFixed(0)} ms | ${ms.toFixed(0)} ms | ` +
                 `${(ms / native).toFixed(2)} | ${frames} in ${(ms / 1000).toFixed(1)} s |`);
      const last = results[results.length - 1];
      const triangles = Number(/([\d,]+) triangles/.exec(label)[1].replace(/,/g, ''));
      memoryLines.push(`| ${label} | ${mib(nativePeak(work, files[0]))} | ${mib(last.memory)} | ` +
                       `${mib(last.browserPeak)} | ${(last.memory / triangles).toFixed(0)} |`);
    }
    lines.push('', ...memoryLines, '');

    // The glTF again, in two other states of the viewer before each conversion: ended (Esc), so
    // that nothing draws beside the conversion; and with the head turning (q), so that every
    // frame is drawn (an unchanged frame is not), and shares the processor with it (on a machine
    // without a GPU, the browser draws in software).
    for (const [key, said] of [
      ['Escape', 'with the viewer ended (Esc) before each conversion, so that nothing else ' +
       'draws meanwhile'],
      ['q', 'with the head turning (q) before each conversion, so that the viewer draws every ' +
       'frame meanwhile'],
    ]) {
      const statePage = await freshPage();
      const times = [];
      const nativeTimes = [];
      for (let i = 0; i < glTFRuns; i++) {
        // The viewer that the last conversion started, its head still while the native
        // robot-import runs.
        await settle(statePage);
        nativeTimes.push(nativeMs(work, 'ball.gltf'));
        await statePage.keyboard.press(key);
        if (key === 'Escape') {
          await statePage.waitForFunction(() => window.robotPage.state === 'ended');
        }
        times.push((await convertOnPage(statePage, [path.join(work, 'ball.gltf'),
                                                    path.join(work, 'ball.bin')])).ms);
      }
      await statePage.close();
      const glTFNative = median(nativeTimes);
      lines.push(`The glTF of 100,000 triangles ${said}: ${median(times).toFixed(0)} ms in the ` +
                 `page (median of ${glTFRuns}) against ${glTFNative.toFixed(0)} ms native, ` +
                 `${(median(times) / glTFNative).toFixed(2)} times.`, '');
    }

    // The largest model: binary STL spheres of growing size beyond those above, until one fails.
    lines.push('Binary STL spheres of growing size, converted in the page:', '',
               '| triangles | file | in the page | converter\'s memory | result |',
               '| --- | --- | --- | --- | --- |');
    const larger = [[3000, 1250], [4000, 1250], [6000, 1250], [8000, 1250]]
      .filter(([segments, rings]) => 2 * segments * rings <= largest * 1e6);
    for (const [segments, rings] of larger) {
      const file = path.join(work, 'ball.stl');
      fs.writeFileSync(file, stl(sphere(segments, rings)));
      const size = fs.statSync(file).size;
      const stlPage = await freshPage();
      const result = await convertOnPage(stlPage, [file]);
      await stlPage.close();
      const ok = result.state === 'done';
      lines.push(`| ${(2 * segments * rings).toLocaleString('en')} | ${(size / 1e6).toFixed(0)} ` +
                 `MB | ${(result.ms / 1000).toFixed(1)} s | ${mib(result.memory)} | ` +
                 `${ok ? 'converted' : result.said.replace(/\|/g, '\\|')} |`);
      fs.rmSync(file);
      if (!ok) {
        break;
      }
    }
    lines.push('');
  } finally {
    await browser.close();
    site.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
  const report = lines.join('\n');
  if (outFile) {
    fs.mkdirSync(path.dirname(outFile), { recursive: true });
    fs.writeFileSync(outFile, report);
  }
  console.log(report);
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
