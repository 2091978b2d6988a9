// Lighthouse's view of the page beside the floor page (make bench-web, through bench/web.js):
// each served as common static hosts serve a site (gzip for text, WebAssembly and the model and
// image files, a cache lifetime, WebAssembly's type), audited by Lighthouse (web/test's pinned
// npm package) in Debian's Chromium with its software WebGL, in its mobile profile (a slow 4G
// link and a CPU 4 times slower), its paints both simulated from an unthrottled load
// (Lighthouse's default) and measured on a load throttled as it goes
// (`--throttling-method=devtools`), and in its desktop profile, alternately, the median of
// `runs` audits of each. Reported: first and largest contentful paint, total blocking time, the
// bytes transferred, and the four scores.
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

// What the server says each file is, by extension; and which it compresses.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ico': 'image/x-icon',
  '.obj': 'text/plain; charset=utf-8',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const compressed = new Set(['.html', '.js', '.css', '.wasm', '.obj', '.bmp']);
// The cache lifetime sent with every file, in seconds.
const cacheSeconds = 600;

// Serves `dir` on 127.0.0.1 as a static host does; resolves to { url, stop }.
function serveCompressed(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = path.join(dir, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const extension = path.extname(file);
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': types[extension] || 'application/octet-stream',
                      'Cache-Control': `max-age=${cacheSeconds}` };
    if (compressed.has(extension) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = zlib.gzipSync(body);
      headers['Content-Encoding'] = 'gzip';
      headers.Vary = 'Accept-Encoding';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers).end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      stop: () => server.close(),
    }));
  });
}

// The profiles audited: Lighthouse's own name of each, and its switches.
const profiles = {
  'mobile': [],
  'mobile, throttled as it loads': ['--throttling-method=devtools'],
  'desktop': ['--preset=desktop'],
};

// One Lighthouse audit of `url` in `profile` (a key of profiles): its figures.
function audit(url, profile, work) {
  const cli = require.resolve('lighthouse/cli/index.js');
  const out = path.join(work, 'report.json');
  const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) {
    flags.push('--no-sandbox');
  }
  const args = [cli, url, '--quiet', '--output=json', `--output-path=${out}`,
                `--chrome-flags=${flags.join(' ')}`];
  args.push(...profiles[profile]);
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, {
      env: { ...process.env, CHROME_PATH: process.env.CHROMIUM || '/usr/lib/chromium/chromium' },
      timeout: 180000,
    }, (error) => {
      if (error) {
        reject(error);
        return;
      }
      const report = JSON.parse(fs.readFileSync(out, 'utf8'));
      const value = (id) => report.audits[id].numericValue;
      const score = (id) => Math.round(report.categories[id].score * 100);
      resolve({
        fcp: value('first-contentful-paint'),
        lcp: value('largest-contentful-paint'),
        tbt: value('total-blocking-time'),
        bytes: value('total-byte-weight'),
        performance: score('performance'),
        accessibility: score('accessibility'),
        bestPractices: score('best-practices'),
        seo: score('seo'),
      });
    });
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Audits the site in `siteDir` and the floor page in `floorDir`, `runs` times each in each
// profile, alternately; resolves to the report's Markdown lines.
async function lighthouseReport(siteDir, floorDir, runs) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'robot-bench-lighthouse-'));
  const site = await serveCompressed(path.resolve(siteDir));
  const floor = await serveCompressed(path.resolve(floorDir));
  const pages = [['the page', site.url], ['the floor page', floor.url]];
  const results = {};
  const version = require('lighthouse/package.json').version;
  try {
    for (const profile of Object.keys(profiles)) {
      for (let run = 0; run < runs; run++) {
        // Each run starts with the other page, so that a slow moment falls on both alike.
        const order = run % 2 === 0 ? pages : [...pages].reverse();
        for (const [name, url] of order) {
          const key = `${name}, ${profile}`;
          results[key] = results[key] || [];
          results[key].push(await audit(url, profile, work));
        }
      }
      console.error(`Lighthouse: ${runs} audits of each page, ${profile} profile, done`);
    }
  } finally {
    site.stop();
    floor.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
  const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
  const rows = Object.entries(results).map(([key, list]) => {
    const m = (field) => median(list.map((r) => r[field]));
    return `| ${key} | ${seconds(m('fcp'))} | ${seconds(m('lcp'))} | ` +
      `${m('tbt').toFixed(0)} ms | ${(m('bytes') / 1024).toFixed(0)} KiB | ${m('performance')} | ` +
      `${m('accessibility')} | ${m('bestPractices')} | ${m('seo')} |`;
  });
  return [
    '## Lighthouse: the page beside the floor page',
    '',
    `Lighthouse ${version}, medians of ${runs} audits of each page in each profile (mobile: ` +
    'a slow 4G link and a CPU 4 times slower, the paints simulated from an unthrottled load, ' +
    'and measured on a load throttled as it goes; desktop), alternately, in headless ' +
    'Chromium with software WebGL; each page served with gzip (text, WebAssembly, head.obj, ' +
    `wall7.bmp), \`Cache-Control: max-age=${cacheSeconds}\` and \`application/wasm\`. The ` +
    'floor page: the bare program (clear and swap) with emscripten\'s GLUT alone, under one ' +
    'line of text.',
    '',
    '| | first contentful paint | largest contentful paint | total blocking time | ' +
    'bytes transferred | performance | accessibility | best practices | SEO |',
    '|---|---|---|---|---|---|---|---|---|',
    ...rows,
    '',
  ];
}

module.exports = { lighthouseReport, serveCompressed, audit };
