// Measures how fast the page runs at full speed: the same programs in the
// page (from Run to the end shown, trace and frames included, as the page
// measures it) and in the native kospeltr and kospelpng. Prints the times;
// checks nothing.
// Usage: node bench.js BIN_DIR   (after web/build.sh)
'use strict';

const { spawnSync } = require('child_process');
const path = require('path');
const h = require('./harness');

const Programs = [
  ['one line (the cost of a run itself)', 'FORWARD 100'],
  ['30000 loops of FORWARD, TURN, CIRCLE, ADD',
    'ASSIGN I 0\n{ I < 30000 ? FORWARD 200 TURN 91 CIRCLE 20 ADD I 1 }\n'],
  ['100000 loops of ADD only', 'ASSIGN I 0\n{ I < 30000 ? ADD I 1 }\nASSIGN I 0\n{ I < 30000 ? ADD I 1 }\n' +
    'ASSIGN I 0\n{ I < 30000 ? ADD I 1 }\nASSIGN I 0\n{ I < 10000 ? ADD I 1 }\n'],
  ['2000 large ellipses', 'ASSIGN I 0\n{ I < 2000 ? ELLIPSE 300 200 TURN 1 ADD I 1 }\n'],
];

function nativeMs(binDir, program, file, extra) {
  const started = process.hrtime.bigint();
  spawnSync(path.join(binDir, program), [file, ...extra], { stdio: ['ignore', 'ignore', 'ignore'] });
  return Number(process.hrtime.bigint() - started) / 1e6;
}

async function main() {
  const binDir = path.resolve(process.argv[2] || '.');
  const native = new h.Native(binDir);
  const browser = await h.launchBrowser();
  const page = await h.openPage(browser);
  for (const [name, source] of Programs) {
    const file = native.programFile(source);
    const trace = nativeMs(binDir, 'kospeltr', file, []);
    const picture = nativeMs(binDir, 'kospelpng', file, [file + '.png']);
    await h.setProgram(page, source);
    const times = [];
    for (let i = 0; i < 3; i++) {
      await h.runToEnd(page, 120000);
      times.push(Math.round(await page.evaluate(() => window.kospelPlayground.result.elapsedMs)));
    }
    const lines = await page.evaluate(() => window.kospelPlayground.trace.split('\n').length - 1);
    console.log(`${name}: ${lines} trace lines; page ${times.join(' / ')} ms; ` +
      `kospeltr ${trace.toFixed(0)} ms, kospelpng ${picture.toFixed(0)} ms`);
  }
  await browser.close();
  native.cleanUp();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
