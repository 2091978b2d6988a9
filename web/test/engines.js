// The three browser engines that the page's core tests run in, behind the same few operations:
// Chromium (Debian's, headless, through playwright-core), Firefox ESR (Debian's, in a real window
// on a private Xvfb, through puppeteer-core over WebDriver BiDi) and WebKitGTK (Debian's
// MiniBrowser on that Xvfb, through WebKitWebDriver and selenium-webdriver). Each has software
// WebGL: SwiftShader, and Mesa's llvmpipe for the other two.
//
// launchEngine(name, { webgl }) resolves to { name, version, lacks, open(url, width, height),
// close() }; open() shows the page at `url` with a viewport of `width` x `height` CSS pixels
// and resolves to a tab: { evaluate(fn, ...args), press(key), screenshot(), reload(), close() }.
// evaluate runs `fn` in the page with arguments that JSON carries and resolves to its (awaited)
// result; press sends a key as the keyboard does, by the name the browser gives it
// ('ArrowRight', 'Escape', 'q'); screenshot resolves to a PNG of the viewport, as the screen
// shows it; reload loads the page again, as the browser's button does.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');

// Debian's browsers: Firefox ESR's real binary (/usr/bin/firefox-esr is a link to it, and
// puppeteer wants the binary itself), and WebKitGTK's MiniBrowser.
const firefoxBinary = process.env.FIREFOX || '/usr/lib/firefox-esr/firefox-esr';
// MiniBrowser is in the folder of the machine's architecture (x86_64-linux-gnu, ...).
const miniBrowser = process.env.MINIBROWSER || fs.readdirSync('/usr/lib')
  .map((dir) => path.join('/usr/lib', dir, 'webkit2gtk-4.1', 'MiniBrowser'))
  .find((file) => fs.existsSync(file));
// The private X server's screen: larger than any viewport the tests ask for, window frames and
// MiniBrowser's toolbar included.
const screen = '1920x1200x24';
// How long a browser or its driver may take to come up on a busy machine, in ms.
const startTimeout = 120000;

// What each engine lacks of what the page uses, by feature (engines.test.js's `features`), with
// the reason; a test that needs one of them is skipped, giving the engine and the reason, and
// engines.test.js checks that the engine lacks exactly these. Today all three have everything
// that the page uses (WebGL on software drawing; service workers on 127.0.0.1, a secure
// context).
const lacks = {
  chromium: {},
  firefox: {},
  webkit: {},
};

// Starts Xvfb on a free display; resolves to { display (':N'), stop() }.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', screen, '-nolisten', 'tcp',
                                  '-noreset'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let output = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), startTimeout);
    server.on('error', (error) => reject(new Error(`Xvfb did not start: ${error.message}`)));
    server.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('\n')) {
        clearTimeout(timer);
        resolve({ display: `:${output.trim()}`, stop: () => server.kill() });
      }
    });
  });
}

// A free TCP port on 127.0.0.1.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Chromium, as the other browser tests run it (harness.js): headless, SwiftShader; its pages
// register service workers, as the other engines' do.
async function chromium({ webgl }) {
  const { launch } = require('./harness.js');
  const browser = await launch(webgl ? [] : ['--disable-webgl', '--disable-3d-apis'], 'allow');
  return {
    version: browser.browser.version(),
    open: async (url, width, height) => {
      const page = await browser.context.newPage();
      await page.setViewportSize({ width, height });
      await page.goto(url);
      return {
        evaluate: (fn, ...args) => page.evaluate(`(${fn})(...${JSON.stringify(args)})`),
        press: (key) => page.keyboard.press(key),
        screenshot: () => page.screenshot(),
        reload: () => page.reload(),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

// Firefox ESR in a window on Xvfb, in a fresh profile of puppeteer's, its WebGL forced on or
// turned off. (Firefox blocks WebGL on drivers it distrusts, and may refuse a context on a
// software renderer as a major performance caveat; on this Mesa it draws without the prefs too,
// but a test machine's driver must not decide what is tested.)
async function firefox({ webgl }) {
  const puppeteer = require('puppeteer-core');
  const x = await startXvfb();
  try {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: firefoxBinary,
      headless: false,
      defaultViewport: null,
      timeout: startTimeout,
      protocolTimeout: startTimeout,
      env: { ...process.env, DISPLAY: x.display },
      extraPrefsFirefox: webgl ? {
        'webgl.force-enabled': true,
        'webgl.disable-fail-if-major-performance-caveat': true,
      } : { 'webgl.disabled': true },
    });
    return {
      version: await browser.version(),
      open: async (url, width, height) => {
        const page = await browser.newPage();
        await page.setViewport({ width, height });
        await page.goto(url);
        return {
          evaluate: (fn, ...args) => page.evaluate(fn, ...args),
          press: (key) => page.keyboard.press(key),
          screenshot: () => page.screenshot(),
          reload: () => page.reload(),
          close: () => page.close(),
        };
      },
      close: async () => {
        await browser.close();
        x.stop();
      },
    };
  } catch (error) {
    x.stop();
    throw error;
  }
}

// WebKitGTK's MiniBrowser on Xvfb, driven by WebKitWebDriver: one window, which each open()
// sizes and navigates. Its web process's sandbox cannot start as root; the variable turns it off.
async function webkit({ webgl }) {
  const { Builder, Key } = require('selenium-webdriver');
  const x = await startXvfb();
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, DISPLAY: x.display, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' },
  });
  const stop = () => {
    driverProcess.kill();
    x.stop();
  };
  try {
    // The driver listens a moment after it starts.
    let driver = null;
    for (const deadline = Date.now() + startTimeout; !driver;) {
      try {
        driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
          'browserName': 'MiniBrowser',
          'webkitgtk:browserOptions': {
            binary: miniBrowser,
            args: ['--automation', ...(webgl ? [] : ['--enable-webgl=false'])],
          },
        }).build();
      } catch (error) {
        if (Date.now() > deadline || !/ECONNREFUSED/.test(error.message)) {
          throw error;
        }
        await sleep(200);
      }
    }
    const capabilities = await driver.getCapabilities();
    // Selenium's names of the keys that the tests press, by the browser's names.
    const keys = { ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP,
                   ArrowDown: Key.ARROW_DOWN, Escape: Key.ESCAPE, Enter: Key.ENTER };
    const evaluate = (fn, ...args) => driver.executeScript(fn, ...args);
    return {
      version: `MiniBrowser/${capabilities.get('browserVersion')}`,
      open: async (url, width, height) => {
        // The window's size includes its frame and MiniBrowser's toolbar: made larger by what
        // they take, so that the page gets `width` x `height`. The window manager may take a
        // moment to give the window its size: asked again until the page has it.
        await driver.get('about:blank');
        const browserWindow = driver.manage().window();
        for (let tries = 0; ; tries++) {
          const inner = await evaluate(() => [window.innerWidth, window.innerHeight]);
          if (inner[0] === width && inner[1] === height) {
            break;
          }
          if (tries === 50) {
            throw new Error(`the page is ${inner.join(' x ')}, not ${width} x ${height}`);
          }
          const outer = await browserWindow.getRect();
          await browserWindow.setRect({ width: outer.width + width - inner[0],
                                        height: outer.height + height - inner[1] });
          await sleep(100);
        }
        await driver.get(url);
        return {
          evaluate,
          press: (key) => driver.actions().keyDown(keys[key] || key).keyUp(keys[key] || key)
            .perform(),
          screenshot: async () => Buffer.from(await driver.takeScreenshot(), 'base64'),
          reload: () => driver.navigate().refresh(),
          close: () => driver.get('about:blank'),
        };
      },
      close: async () => {
        try {
          await driver.quit();
        } finally {
          stop();
        }
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}

const engines = { chromium, firefox, webkit };

// Starts the engine `name` ('chromium', 'firefox' or 'webkit'), with WebGL, or with it turned
// off (`webgl` false) as a user or an administrator can.
async function launchEngine(name, { webgl = true } = {}) {
  if (!engines[name]) {
    throw new Error(`no engine named ${name}: one of ${Object.keys(engines).join(', ')}`);
  }
  const engine = await engines[name]({ webgl });
  return { name, lacks: lacks[name], ...engine };
}

// Waits until `fn` (run in the tab's page with `args`) returns a true value; resolves to it.
async function waitFor(tab, fn, args = [], timeout = 60000) {
  for (const deadline = Date.now() + timeout; ;) {
    const value = await tab.evaluate(fn, ...args);
    if (value) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`waited ${timeout} ms in vain for ${fn}`);
    }
    await sleep(100);
  }
}

module.exports = { launchEngine, waitFor, engineNames: Object.keys(engines) };
