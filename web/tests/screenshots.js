// Takes the README's pictures of the playground: an example run to its end
// at three window sizes, a phone's, a small laptop's and a desktop's, each
// as web/screenshot-WIDTH.png.
// Usage: node screenshots.js   (after web/build.sh)
'use strict';

const path = require('path');
const h = require('./harness');

const Sizes = [[390, 844], [1024, 768], [1920, 1080]];

async function main() {
  const browser = await h.launchBrowser();
  for (const [width, height] of Sizes) {
    const page = await h.openPage(browser, h.FileUrl,
      { contextOptions: { viewport: { width, height }, deviceScaleFactor: 1 } });
    await page.selectOption('#examples', { label: 'flower' });
    await h.runToEnd(page);
    await page.evaluate(() => window.scrollTo(0, 0));
    const file = path.join(h.WebDir, `screenshot-${width}.png`);
    await page.screenshot({ path: file });
    console.log(`wrote ${file}`);
    await page.context().close();
  }
  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
