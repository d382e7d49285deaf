// Takes the README's pictures of the playground: an example run to its end,
// then gone back on its timeline to a step inside one of its subroutine's
// calls that changed a variable, so that the variables and calls (and what
// the last step changed), the timeline and the marked place show; at three window sizes, a phone's (the whole page, which scrolls
// there), a small laptop's and a desktop's,
// in the light and the dark theme, each as web/screenshot-WIDTH.png (and
// web/screenshot-WIDTH-dark.png), and in Arabic, laid out right to left
// (web/screenshot-WIDTH-ar.png); and a lesson checked, at the desktop's
// size, as web/screenshot-lesson-1920.png (and its -dark).
// Usage: node screenshots.js   (after web/build.sh)
'use strict';

const path = require('path');
const h = require('./harness');

const Sizes = [[390, 844], [1024, 768], [1920, 1080]];

async function main() {
  const browser = await h.launchBrowser();
  for (const [colorScheme, language] of [['light', 'en'], ['dark', 'en'], ['light', 'ar']]) {
    for (const [width, height] of Sizes) {
      const page = await h.openPage(browser, h.FileUrl,
        { contextOptions: { viewport: { width, height }, deviceScaleFactor: 1, colorScheme } });
      await page.selectOption('#language', language);
      await page.selectOption('#examples', { label: 'first' });
      await h.runToEnd(page);
      const horizon = await page.evaluate(() => window.kospelPlayground.horizon);
      const target = Math.round(horizon * 0.7);
      await page.locator('#timeline').fill(String(target));
      await page.waitForFunction((n) => window.kospelPlayground.view && window.kospelPlayground.view.step === n, target);
      // On to a step inside a call of the square that changed a variable.
      const there = () => page.evaluate(() => {
        const v = window.kospelPlayground.view;
        return v.calls.length > 0 && v.variables.some((variable) => variable.changed);
      });
      for (let i = 0; i < 40 && !(await there()); i++) {
        const from = await page.evaluate(() => window.kospelPlayground.traceSteps);
        await page.locator('#step').click();
        await page.waitForFunction((n) => window.kospelPlayground.view.step !== n, from);
      }
      await page.waitForTimeout(300);
      await page.evaluate(() => window.scrollTo(0, 0));
      const suffix = (colorScheme === 'dark' ? '-dark' : '') + (language === 'en' ? '' : '-' + language);
      const file = path.join(h.WebDir, `screenshot-${width}${suffix}.png`);
      // A phone's page scrolls: all of it, so that the panel under the picture shows.
      await page.screenshot({ path: file, fullPage: width < 900 });
      console.log(`wrote ${file}`);
      await page.context().close();
    }
  }
  // A lesson checked: the colours' lesson with its starting program, which
  // is not the goal yet, its reasons and its picture of differences.
  for (const colorScheme of ['light', 'dark']) {
    const page = await h.openPage(browser, h.FileUrl,
      { contextOptions: { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1, colorScheme } });
    await page.selectOption('#language', 'en');
    await page.getByRole('button', { name: 'Lessons', exact: true }).click();
    await page.getByRole('combobox', { name: 'Lesson', exact: true }).selectOption({ index: 2 });
    await page.waitForFunction(() => document.getElementById('lesson-goal-picture').dataset.drawn === '3-colours');
    page.once('dialog', (dialog) => dialog.accept());
    await page.getByRole('button', { name: 'Use the starting program' }).click();
    await h.runToEnd(page);
    await page.getByRole('button', { name: 'Check my program' }).click();
    await page.waitForFunction(() => document.getElementById('lesson-verdict').dataset.result !== '');
    await page.locator('#lesson-verdict').evaluate((e) => e.scrollIntoView({ block: 'start' }));
    await page.waitForTimeout(300);
    const file = path.join(h.WebDir, `screenshot-lesson-1920${colorScheme === 'dark' ? '-dark' : ''}.png`);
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
