// Measures how fast the page runs at full speed: the same programs in the
// page (from Run to the end shown, with the picture, the variables and the
// timeline, as the page measures it; and to the frame that shows the trace's
// last lines too) and in the native kospeltr and kospelpng, in interleaved
// rounds, printing the medians; every run's exit status is checked. Then how
// long the page takes to show a step of the million-step run moved to on the
// timeline, or gone back to with Back; a lesson's check beside kospeldiff's;
// and the time the editor takes for a key typed into a program of 2,000
// lines.
// Usage: node bench.js BIN_DIR [ROUNDS]   (after web/build.sh)
'use strict';

const fs = require('fs');
const { spawnSync } = require('child_process');
const path = require('path');
const h = require('./harness');

const Million = fs.readFileSync(path.join(h.WebDir, '..', 'bench', 'trace', 'million.kos'), 'utf8');
const Programs = [
  ['one line (the cost of a run itself)', 'FORWARD 100'],
  ['about 1,000,000 steps (bench/trace/million.kos)', Million],
  ['30000 loops of FORWARD, TURN, CIRCLE, ADD',
    'ASSIGN I 0\n{ I < 30000 ? FORWARD 200 TURN 91 CIRCLE 20 ADD I 1 }\n'],
  ['2000 large ellipses', 'ASSIGN I 0\n{ I < 2000 ? ELLIPSE 300 200 TURN 1 ADD I 1 }\n'],
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function nativeMs(binDir, program, file, extra, status = 0) {
  const started = process.hrtime.bigint();
  const r = spawnSync(path.join(binDir, program), [file, ...extra], { stdio: ['ignore', 'ignore', 'ignore'] });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  if (r.status !== status) throw new Error(`${program} ended with status ${r.status}`);
  return ms;
}

// The editor's time for one key typed at the end of a long program: the
// work it does (the edit, the colouring, the DOM and its layout, measured up
// to the caret's place on the screen), and the time to the frame that shows
// it, which also waits for the display's next frame.
async function typingMs(page, lines, keys) {
  const program = Array.from({ length: lines }, (_, i) =>
    `FORWARD ${i % 50} TURN 7 ( X < ${i} ? ADD X 1 ) [ line ${i} ]`).join('\n');
  await h.setProgram(page, 'ASSIGN X 0\n' + program);
  await page.locator('.cm-content').click();
  await page.keyboard.press('Control+End');
  await page.waitForTimeout(500);
  return page.evaluate((count) => new Promise((resolve) => {
    const view = window.kospelPlayground.editor.view;
    const work = [];
    const frame = [];
    let n = 0;
    function one() {
      const started = performance.now();
      view.contentDOM.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }));
      view.dispatch(view.state.update({ changes: { from: view.state.doc.length, insert: n % 2 ? ' ' : 'A' },
        userEvent: 'input.type', scrollIntoView: true }));
      view.coordsAtPos(view.state.selection.main.head);
      work.push(performance.now() - started);
      requestAnimationFrame(() => {
        frame.push(performance.now() - started);
        if (++n < count) setTimeout(one, 5);
        else resolve({ work, frame });
      });
    }
    one();
  }), keys);
}

// The time from a move on the timeline (or a click on Back) to the frame
// that shows the step moved to: its picture, variables, trace and mark.
async function timelineMs(page) {
  const measure = (how) => page.evaluate(async (kind) => {
    const p = window.kospelPlayground;
    const horizon = p.horizon;
    const times = [];
    let seed = 12345;
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    for (let i = 0; i < 25; i++) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      const target = Math.floor((seed / 2147483648) * horizon);
      if (kind === 'back') {
        // From a step moved to first, not measured.
        const slider = document.getElementById('timeline');
        slider.value = String(target);
        slider.dispatchEvent(new Event('input'));
        while (p.traceSteps !== target || !p.view || p.view.step !== target) await frame();
        await frame();
      }
      const from = p.traceSteps;
      const started = performance.now();
      if (kind === 'back') {
        document.getElementById('step-back').click();
      } else {
        const slider = document.getElementById('timeline');
        slider.value = String(target);
        slider.dispatchEvent(new Event('input'));
      }
      const arrived = () => (kind === 'back' ? p.traceSteps !== from : p.traceSteps === target) &&
        p.view && p.view.step === p.traceSteps && document.body.dataset.state === 'paused';
      while (!arrived()) await new Promise((resolve) => setTimeout(resolve, 0));
      await frame();
      times.push(performance.now() - started);
    }
    return { horizon, times };
  }, how);
  for (const how of ['timeline', 'back']) {
    const { horizon, times } = await measure(how);
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`  ${how === 'back' ? 'Back' : 'the timeline'} to 25 steps of its ${horizon} (to the frame that shows ` +
      `the step): median ${median(times).toFixed(1)} ms, 90th percentile ${sorted[Math.floor(times.length * 0.9)].toFixed(1)} ms, ` +
      `most ${sorted[sorted.length - 1].toFixed(1)} ms`);
  }
}

// A lesson's check, from the click on Check to the verdict shown, beside
// kospeldiff on the same goal and answer: a right answer, and one that never
// ends and is stopped at the step limit.
async function lessonCheckMs(page, native, rounds) {
  const goal = fs.readFileSync(path.join(h.WebDir, 'lessons', '2-square.kos'), 'utf8');
  // Each with kospeldiff's exit status: 0 for a pass, 1 for a fail.
  const answers = [
    ['a right answer', 'ASSIGN I 0 { I < 4 ? FORWARD 100 TURN 90 ADD I 1 }', 0],
    ['an endless loop, stopped after 2,000,000 steps', 'ASSIGN I 0 { I < 4 ? FORWARD 100 TURN 90 }', 1],
  ];
  await page.getByRole('button', { name: 'Lessons', exact: true }).click();
  await page.getByRole('combobox', { name: 'Lesson', exact: true }).selectOption({ index: 1 });
  for (const [name, answer, status] of answers) {
    const times = { page: [], kospeldiff: [] };
    const goalFile = native.programFile(goal);
    const answerFile = native.programFile(answer);
    await h.setProgram(page, answer);
    for (let i = 0; i < rounds; i++) {
      times.kospeldiff.push(nativeMs(native.binDir, 'kospeldiff', goalFile, ['--require', 'loop', answerFile], status));
      times.page.push(await page.evaluate(() => new Promise((resolve) => {
        const verdict = document.getElementById('lesson-verdict');
        const started = performance.now();
        const observer = new MutationObserver(() => {
          if (verdict.dataset.result === '') return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - started));
        });
        observer.observe(verdict, { attributes: true, childList: true });
        document.getElementById('lesson-check').click();
      })));
    }
    console.log(`a lesson's check, ${name}: medians of ${rounds}: page ${median(times.page).toFixed(0)} ms, ` +
      `kospeldiff ${median(times.kospeldiff).toFixed(0)} ms`);
  }
}

async function main() {
  const binDir = path.resolve(process.argv[2] || '.');
  const rounds = Number(process.argv[3] || 5);
  const native = new h.Native(binDir);
  const browser = await h.launchBrowser();
  const page = await h.openPage(browser);
  const only = process.env.KOSPEL_BENCH_ONLY;
  for (const [name, source] of Programs.filter(([n]) => !only || n.includes(only))) {
    const file = native.programFile(source);
    const times = { page: [], traced: [], worker: [], kospeltr: [], kospelpng: [] };
    await h.setProgram(page, source);
    for (let i = 0; i < rounds; i++) {
      times.kospeltr.push(nativeMs(binDir, 'kospeltr', file, []));
      times.kospelpng.push(nativeMs(binDir, 'kospelpng', file, [file + '.png']));
      const result = await h.runToEnd(page, 120000);
      if (result.status !== 0) throw new Error(`the page's run ended with status ${result.status}`);
      await page.waitForFunction(() => window.kospelPlayground.result.traceShownMs !== undefined);
      const shown = await page.evaluate(() => window.kospelPlayground.result);
      times.page.push(shown.elapsedMs);
      times.traced.push(shown.traceShownMs);
      times.worker.push(shown.runMs);
    }
    const characters = (await h.traceText(page)).length;
    const m = (k) => median(times[k]);
    console.log(`${name}: ${characters} trace characters; medians of ${rounds}: page ${m('page').toFixed(0)} ms ` +
      `(the trace panel shown ${m('traced').toFixed(0)} ms; the run in the worker ${m('worker').toFixed(0)} ms; ` +
      `the first run ${times.page[0].toFixed(0)} ms), ` +
      `kospelpng ${m('kospelpng').toFixed(0)} ms, kospeltr ${m('kospeltr').toFixed(0)} ms; ` +
      `page / kospelpng ${(m('page') / m('kospelpng')).toFixed(2)}`);
    if (source === Million) await timelineMs(page);
  }
  if (!only) await lessonCheckMs(page, native, rounds);
  for (const lines of [500, 2000]) {
    const { work, frame } = await typingMs(page, lines, 60);
    const p90 = (t) => [...t].sort((a, b) => a - b)[Math.floor(t.length * 0.9)];
    console.log(`typing at ${lines} lines: the editor's work a key median ${median(work).toFixed(1)} ms, ` +
      `90th percentile ${p90(work).toFixed(1)} ms; key to the frame that shows it median ${median(frame).toFixed(1)} ms`);
  }
  await browser.close();
  native.cleanUp();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
