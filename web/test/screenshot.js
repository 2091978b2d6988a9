// Takes the README's picture of the page: headless Chromium at 1280 x 1024, the head turned a
// little, and the page's note shown as the mouse moves.
// Usage (environment as for the browser tests): node web/test/screenshot.js OUT.png
'use strict';

const { serve, launch, openPage, waitForFrames } = require('./harness.js');

async function main() {
  const site = await serve(process.env.ROBOT_WEB_DIR);
  const browser = await launch();
  try {
    const page = await openPage(browser, site.url, 1280, 1024);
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
