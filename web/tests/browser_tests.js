// The playground in a real browser: the same program must give the page the
// pixels that kospelpng draws and the trace that kospeltr writes, an error
// its message and its place, WAIT must wait for a key on the page, a slow run
// must show its steps, and an endless run must stop on Stop while the page
// goes on answering. Usage: node browser_tests.js BIN_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const { spawn, spawnSync } = require('child_process');
const h = require('./harness');

const RepositoryExamples = path.resolve(h.WebDir, '..', 'examples');

// Programs whose picture and trace are compared; RAND is seeded from the
// clock, so programs that use it are left out.
const PictureCases = [
  ['lines, colours and the pen', 'FG 12 FORWARD 100 TURN 90 PENUP FORWARD 40 PENDN FG 17 FORWARD 100\n' +
    'GOTO 1000 2000 GOTO -10 -20 FG -1 POINT 135 FORWARD 30000'],
  ['figures and their edge cases', 'CIRCLE 0 ELLIPSE 0 50 ELLIPSE 50 0 ARC 0 90\n' +
    'FG 14 CIRCLE -50 ELLIPSE -80 30 FG 10 ARC 70 90 FG 11 ARC 90 -90 FG 13 ARC -110 90\n' +
    'ARC 130 0 ARC 150 360 PENUP GOTO 630 10 PENDN CIRCLE 40 ELLIPSE 700 20'],
  ['background, colour 0 and CLS', 'FG 15 CIRCLE 100 CLS FORWARD 50 FG 0 CIRCLE 60 ELLIPSE 120 40 BG 4\n' +
    'TURN 90 FG 9 FORWARD 120 BG 20 BG -3'],
  ['comments and white space as the loader reads them',
    '[ a comment ] FOR[split]WARD\t\t 40 \n\n[a][b]   TURN\n  -45 FORWARD 60\n' +
    'ASSIGN Ünïcode 5 MUL Ünïcode 9 FORWARD Ünïcode\u001a FORWARD 200'],
  ['reports of the maths functions on standard error', 'ASSIGN V 0 POWN V 0 ROOTN V 2 ADD V 20 FORWARD V'],
];
for (const file of fs.readdirSync(RepositoryExamples).filter((f) => f.endsWith('.kos')).sort()) {
  const source = fs.readFileSync(path.join(RepositoryExamples, file), 'utf8');
  if (!/\bRAND\b/i.test(source.replace(/\[[^\]]*\]/g, ''))) PictureCases.push([`examples/${file}`, source]);
}

// Programs that stop with an error, and the text that must be marked as the
// place where they stopped, with its line and column.
const ErrorCases = [
  ['a name that is no variable', 'ASSIGN SIDE 80\nFORWARD SIDE TURN 90\nFORWARD SIDES\n', 'SIDES', 3, 9],
  ['an unknown command', 'FORWARD 10\n  JUMP 5', 'JUMP', 2, 3],
  ['a closing brace with no loop', 'ASSIGN A 1 [ a comment ]\n\t}  FORWARD 5', '}', 2, 2],
  ['division by zero', 'ASSIGN V 5\nDIV V 0 FORWARD 10', '0', 2, 7],
  ['a name after multi-byte characters', '[ é ] ASSIGN Ü 1\nFORWARD Ö', 'Ö', 2, 9],
  ['a nested comment', 'FORWARD 10 [ one [ two ] ]', '[', 1, 18],
  ['a comment never closed', 'FORWARD 10\n[ never closed', '[', 2, 1],
  ['a subroutine calling itself', ': LOOP FORWARD 1 LOOP ;\nLOOP', 'LOOP', 1, 18],
  ['too much source code, comments not counted', '[ 50 ]'.repeat(1000) + 'TURN 1 '.repeat(4571) + 'CLS',
    'S', 1, 6000 + 31999 + 1],
];

const EndlessLoop = '{ 1 = 1 ? FORWARD 5 TURN 7 }';

function pictureCase(name, source) {
  return {
    name: `picture and trace: ${name}`,
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      const result = await h.runToEnd(page);
      const expectedTrace = native.trace(source);
      const expectedPicture = native.picture(source);
      h.expectEqual(expectedPicture.status, 0, `kospelpng's exit status (${expectedPicture.stderr})`);
      h.expectEqual(result.status, expectedTrace.status, 'exit status');
      h.expectEqual(result.trace, expectedTrace.stdout, 'trace');
      h.expectEqual(result.stderr, expectedTrace.stderr, 'standard error');
      h.expect(result.sameLoadedText, 'the page maps positions in a text other than the one loaded');
      h.expectSamePicture(await h.canvasRgb(page), expectedPicture.rgb, name);
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await page.context().close();
    },
  };
}

function errorCase(name, source, marked, line, column) {
  return {
    name: `error: ${name}`,
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      const result = await h.runToEnd(page);
      const expected = native.trace(source);
      h.expectEqual(expected.status, 1, 'kospeltr exit status');
      h.expectEqual(result.status, 1, 'exit status');
      h.expectEqual(result.stderr, expected.stderr, 'standard error');
      h.expectEqual('\n' + result.message, expected.stderr, 'message');
      h.expectEqual(result.trace, expected.stdout, 'trace');
      h.expectEqual(result.errorMark, marked, 'marked place');
      h.expectEqual(result.errorPlace.startsWith(`at line ${line}, column ${column}:`), true,
        `place "${result.errorPlace}" at line ${line}, column ${column}`);
      await page.context().close();
    },
  };
}

async function nonBackgroundPixels(page) {
  const rgb = await h.canvasRgb(page);
  let count = 0;
  for (let i = 0; i < rgb.length; i += 3) if (rgb[i] !== 0 || rgb[i + 1] !== 0 || rgb[i + 2] !== 170) count++;
  return count;
}

async function setSpeed(page, step) {
  await page.locator('#speed').fill(String(step));
}

const OtherCases = [
  {
    name: 'typing: the 25 commands are coloured in any case, comments are not',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await page.locator('#source').fill('');
      await page.locator('#source').focus();
      const commands = await page.evaluate(() => window.Kospel.Commands);
      const typed = commands.map((c, i) => (i % 2 ? c.toLowerCase() : c)).join(' ') +
        ' [FORWARD] Forwards FOR[x]WARD 1';
      await page.keyboard.type(typed);
      const coloured = await page.evaluate(() =>
        Array.from(document.querySelectorAll('#highlight .k-command')).map((e) => e.textContent).join('|'));
      // The comment inside FOR[x]WARD splits its colouring in two.
      h.expectEqual(coloured, typed.split(' ').slice(0, commands.length).join('|') + '|FOR|WARD', 'coloured commands');
      const comments = await page.evaluate(() =>
        Array.from(document.querySelectorAll('#highlight .k-comment')).map((e) => e.textContent).join('|'));
      h.expectEqual(comments, '[FORWARD]|[x]', 'comments');
      await page.context().close();
    },
  },
  {
    name: 'WAIT waits for a key pressed on the screen, each WAIT for its own',
    async run({ browser, native }) {
      const source = 'FORWARD 50 WAIT TURN 90 FORWARD 50 WAIT BG 4';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      await page.click('#run');
      await h.waitForState(page, 'waiting');
      const first = await page.evaluate(() => window.kospelPlayground.trace);
      h.expect(first.endsWith('\nForward 50\nWaiting for key'), `trace while waiting: ${JSON.stringify(first)}`);
      const drawnFirst = await nonBackgroundPixels(page);
      h.expectEqual(drawnFirst, 51, 'pixels drawn before the first WAIT');
      await page.waitForTimeout(300);
      h.expectEqual(await page.evaluate(() => document.body.dataset.state), 'waiting', 'state without a key');
      await page.locator('#screen').press('x');
      await page.waitForFunction(() => window.kospelPlayground.trace.split('Waiting for key').length === 3);
      await h.waitForState(page, 'waiting');
      h.expectEqual(await nonBackgroundPixels(page), 101, 'pixels drawn before the second WAIT');
      await page.locator('#screen').press('y');
      await h.waitForState(page, 'done');
      const result = await h.pageResult(page);
      const expected = native.trace(source, 'xy');
      h.expectEqual(result.trace, expected.stdout, 'trace');
      h.expectSamePicture(await h.canvasRgb(page), native.picture(source).rgb, 'wait');
      await page.context().close();
    },
  },
  {
    name: 'slow speed: steps drawn one by one, the action marked, the turtle shown above the picture',
    async run({ browser, native }) {
      const source = 'FORWARD 100\nTURN 90\nFORWARD 100 TURN 90 FORWARD 100';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      await setSpeed(page, 5);
      await page.click('#run');
      const counts = new Set();
      const marked = new Set();
      while (await page.evaluate(() => document.body.dataset.state) === 'running') {
        counts.add(await nonBackgroundPixels(page));
        marked.add(await page.evaluate(() =>
          Array.from(document.querySelectorAll('#highlight .m-running')).map((e) => e.textContent).join('')));
        await page.waitForTimeout(25);
      }
      h.expect(counts.has(101) && counts.has(201), `pictures seen while running: ${[...counts]}`);
      for (const action of ['FORWARD 100', 'TURN 90']) h.expect(marked.has(action), `marks seen: ${[...marked]}`);
      h.expectSamePicture(await h.canvasRgb(page), native.picture(source).rgb, 'slow');
      // The turtle ends at (420, 240), heading 180, pointing up the screen.
      const turtle = await page.evaluate(() => {
        const ctx = document.getElementById('turtle').getContext('2d');
        const alpha = (x, y) => ctx.getImageData(x, y, 1, 1).data[3];
        return { tip: alpha(420, 233), behind: alpha(420, 255), far: alpha(100, 100) };
      });
      h.expect(turtle.tip > 0 && turtle.behind === 0 && turtle.far === 0, `turtle marker ${JSON.stringify(turtle)}`);
      await page.context().close();
    },
  },
  {
    name: 'a key pressed before WAIT is taken at once',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, 'FORWARD 10 FORWARD 20 WAIT FORWARD 30');
      await setSpeed(page, 6);
      await page.click('#run');
      await page.locator('#screen').press('k');
      await h.waitForState(page, 'done');
      const trace = await page.evaluate(() => window.kospelPlayground.trace);
      h.expect(trace.endsWith('\nWaiting for key\nWait ended\nForward 30'), `trace ${JSON.stringify(trace)}`);
      await page.context().close();
    },
  },
  {
    name: 'Stop ends an endless loop while the page goes on answering; the next run works',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, EndlessLoop);
      await page.click('#run');
      await page.waitForTimeout(1000);
      const started = Date.now();
      const frames = await page.evaluate(() => new Promise((resolve) => {
        let n = 0;
        const tick = () => (++n === 20 ? resolve(n) : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      }));
      const answered = Date.now() - started;
      h.expect(frames === 20 && answered < 2000, `20 animation frames took ${answered} ms`);
      const before = await page.evaluate(() => window.kospelPlayground.traceReceived);
      await page.waitForTimeout(300);
      const after = await page.evaluate(() => window.kospelPlayground.traceReceived);
      h.expect(after > before && before > 0, `the trace grows while running: ${before} then ${after}`);
      h.expect(await nonBackgroundPixels(page) > 0, 'the picture is shown while running');
      h.expectEqual(await page.evaluate(() => document.body.dataset.state), 'running', 'state');
      await page.click('#stop');
      await h.waitForState(page, 'stopped', 2000);
      h.expectEqual(await page.evaluate(() => window.kospelPlayground.running), false, 'running after Stop');
      const source = 'CIRCLE 30 FORWARD 40';
      await h.setProgram(page, source);
      const result = await h.runToEnd(page);
      h.expectEqual(result.trace, native.trace(source).stdout, 'trace of the next run');
      h.expectSamePicture(await h.canvasRgb(page), native.picture(source).rgb, 'after stop');
      await page.context().close();
    },
  },
  {
    name: 'a shared link carries the program to a new page',
    async run({ browser, native }) {
      const source = '[ Grüße ] FG 14 ARC 60 270\r\nFORWARD 25 [+/=?&#] TURN -30 FORWARD 25\n';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      await page.click('#share');
      const link = await page.locator('#share-link').inputValue();
      h.expect(link.startsWith(h.FileUrl + '#program='), `link ${link}`);
      await page.context().close();
      const opened = await h.openPage(browser, link);
      const text = await opened.locator('#source').inputValue();
      h.expectEqual(text, source.replace(/\r\n/g, '\n'), 'program from the link');
      const result = await h.runToEnd(opened);
      h.expectEqual(result.trace, native.trace(source).stdout, 'trace');
      await opened.context().close();
    },
  },
  {
    name: 'Save PNG gives kospelpng\'s picture',
    async run({ browser, native }) {
      const source = fs.readFileSync(path.join(RepositoryExamples, 'first.kos'), 'utf8');
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      await h.runToEnd(page);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
      h.expectEqual(download.suggestedFilename(), 'kospel.png', 'file name');
      const saved = h.decodePng(fs.readFileSync(await download.path()));
      h.expectSamePicture(saved, native.picture(source).rgb, 'saved png');
      await page.context().close();
    },
  },
  {
    name: 'Save SVG and Save GIF give kospelsvg\'s and kospelgif\'s files, byte for byte',
    async run({ browser, native }) {
      const source = fs.readFileSync(path.join(RepositoryExamples, 'spiral.kos'), 'utf8') + ' BG 2 WAIT ARC 50 200';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      for (const kind of ['svg', 'gif']) {
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-' + kind)]);
        h.expectEqual(download.suggestedFilename(), 'kospel.' + kind, 'file name');
        const file = native.programFile(source);
        const expected = file.replace(/\.kos$/, '.' + kind);
        const r = spawnSync(path.join(native.binDir, 'kospel' + kind), [file, expected], { timeout: 20000 });
        h.expectEqual(r.status, 0, `kospel${kind}'s exit status`);
        const saved = fs.readFileSync(await download.path());
        h.expect(saved.equals(fs.readFileSync(expected)), `the page's ${kind} differs from kospel${kind}'s`);
      }
      await h.setProgram(page, 'FORWARD 10 NOSUCH');
      await page.click('#save-svg');
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('No SVG'));
      h.expectEqual(await page.locator('#status').textContent(), "No SVG: Command 'NOSUCH' not found", 'status');
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await page.context().close();
    },
  },
  {
    name: 'served over http: an example opened from the list runs',
    async run({ browser, native }) {
      const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '0', '--directory', h.WebDir],
        { stdio: ['ignore', 'pipe', 'pipe'], env: Object.assign({}, process.env, { PYTHONUNBUFFERED: '1' }) });
      try {
        const port = await new Promise((resolve, reject) => {
          let text = '';
          const timer = setTimeout(() => reject(new Error('no server')), 10000);
          const read = (chunk) => {
            text += chunk;
            const m = text.match(/port (\d+)/);
            if (m) {
              clearTimeout(timer);
              resolve(Number(m[1]));
            }
          };
          server.stdout.on('data', read);
          server.stderr.on('data', read);
        });
        const page = await h.openPage(browser, `http://127.0.0.1:${port}/index.html`);
        await page.selectOption('#examples', { label: 'flower' });
        const source = await page.locator('#source').inputValue();
        h.expectEqual(source, fs.readFileSync(path.join(RepositoryExamples, 'flower.kos'), 'utf8'), 'example');
        const result = await h.runToEnd(page);
        h.expectEqual(result.trace, native.trace(source).stdout, 'trace');
        h.expectSamePicture(await h.canvasRgb(page), native.picture(source).rgb, 'served');
        await page.context().close();
      } finally {
        server.kill();
      }
    },
  },
];

async function main() {
  const binDir = process.argv[2];
  if (!binDir) {
    console.error('usage: node browser_tests.js BIN_DIR');
    process.exit(2);
  }
  const native = new h.Native(binDir);
  const browser = await h.launchBrowser();
  const cases = [
    ...PictureCases.map(([name, source]) => pictureCase(name, source)),
    ...ErrorCases.map((c) => errorCase(...c)),
    ...OtherCases,
  ];
  let summary;
  try {
    summary = await h.runCases(cases, { browser, native });
  } finally {
    await browser.close();
    native.cleanUp();
  }
  console.log(`${summary.passed} passed, ${summary.failed} failed`);
  process.exit(summary.failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
