// Takes the README's picture of the page: headless Chromium at 1280 x 1024, the head turned a
// little, and the page's note shown as the mouse moves.
// With --converted, the README's picture of the converter instead: a glTF of a torus knot
// chosen on the page, converted, and shown with the converter's line.
// Usage (environment as for the browser tests): node web/test/screenshot.js OUT.png [--converted]
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { serve, launch, openPage, waitForFrames } = require('./harness.js');
const { torusKnot, gltf } = require('./models.js');

// Chooses a torus knot's glTF on the page and waits until the viewer shows it.
async function chooseKnot(page) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'robot-screenshot-'));
  const file = path.join(dir, 'knot.gltf');
  fs.writeFileSync(file, gltf(torusKnot(400, 40), null).gltf);
  await page.setInputFiles('#picker', file);
  await page.waitForFunction(() => window.robotPage.starts === 2 && window.robotPage.frames >= 2,
                             null, { timeout: 120000 });
  fs.rmSync(dir, { recursive: true });
}

async function main() {
  const site = await serve(process.env.ROBOT_WEB_DIR);
  const browser = await launch();
  try {
    const page = await openPage(browser, site.url, 1280, 1024);
    if (process.argv.includes('--converted')) {
      await chooseKnot(page);
    }
    await page.keyboard.press('e');
    await page.keyboard.press('a');
    await waitForFrames(page, (await page.evaluate(() => window.robotPage.frames)) + 4);
    await page.keyboard.press('w');
    await page.keyboard.press('s');
    await page.mouse.move(640, 500);
    await page.mouse.move(650, 510);
    // The note's fade-in.
    await page.waitForTimeout(1000);
    await page.screenshot({ path: process.argv[2] });
  } finally {
    await browser.close();
    site.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
