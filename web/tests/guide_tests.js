// The page's Help and its first lessons in a real browser: Help opened from
// the header, a command found by its name or by what it does and put into
// the program, on a wide screen and tapped on a phone; each lesson's goal
// drawn as kospelpng draws its goal program, and each lesson's check saying
// what kospeldiff says of the same answer against the same goal (right
// answers pass; the starting program and typical wrong answers fail with
// kospeldiff's reasons and its picture of differences); a lesson passed,
// moving between lessons, and where the learner stands kept.
'use strict';

const fs = require('fs');
const path = require('path');
const h = require('./harness');

const LessonsDir = path.join(h.WebDir, 'lessons');
const Lessons = JSON.parse(fs.readFileSync(path.join(LessonsDir, 'lessons.json'), 'utf8')).map((lesson) => (
  Object.assign({}, lesson, { id: path.basename(lesson.file, '.kos'),
    program: fs.readFileSync(path.join(LessonsDir, lesson.file), 'utf8') })));

// Answers as learners write them, right and wrong, by lesson; each lesson's
// starting program is checked too, and must not pass.
const Answers = {
  '1-moving': [
    ['right', 'FORWARD 80 TURN 90 FORWARD 80 TURN -90 FORWARD 80'],
    ['turned the wrong way', 'FORWARD 80\nTURN 90\nFORWARD 80\nTURN 90\nFORWARD 80\n'],
    ['a misspelt command', 'FORWARD 80\nTURN 90\nFORWRD 80\n'],
  ],
  '2-square': [
    ['right', 'ASSIGN N 0\n{ N < 4 ? FORWARD 100 TURN 90 ADD N 1 }'],
    ['no loop', 'FORWARD 100 TURN 90 FORWARD 100 TURN 90 FORWARD 100 TURN 90 FORWARD 100'],
    ['a loop that never ends', 'ASSIGN I 0\n{ I < 4 ?\n  FORWARD 100\n  TURN 90\n}\n'],
  ],
  '3-colours': [
    ['right, drawn the other way round', 'FG 11 CIRCLE 120 FG 12 CIRCLE 80 FG 14 CIRCLE 40 BG 0'],
    ['the background forgotten', 'FG 14 CIRCLE 40\nFG 12 CIRCLE 80\nFG 11 CIRCLE 120\n'],
  ],
  '4-subroutine': [
    ['right', ': SQUARE ASSIGN I 0 { I < 4 ? FORWARD 80 TURN 90 ADD I 1 } ;\n' +
      'FG 14 SQUARE TURN 120 FG 10 SQUARE TURN 120 FG 12 SQUARE'],
    ['no turns between the squares', ': SQUARE ASSIGN I 0 { I < 4 ? FORWARD 80 TURN 90 ADD I 1 } ;\n' +
      'FG 14 SQUARE FG 10 SQUARE FG 12 SQUARE'],
  ],
  '5-conditional': [
    ['right, the other way round', 'PENUP GOTO 110 240 POINT 90 ASSIGN I 0\n' +
      '{ I < 8 ? ( I > 3 ? FG 12 ! FG 14 ) CIRCLE 25 FORWARD 60 ADD I 1 }'],
    ['the ! forgotten', 'PENUP GOTO 110 240 POINT 90 ASSIGN I 0\n' +
      '{ I < 8 ? ( I < 4 ? FG 14 ) CIRCLE 25 FORWARD 60 ADD I 1 }'],
  ],
  '6-star': [
    ['right', 'PENUP GOTO 220 265 PENDN POINT 90 FG 14\nASSIGN K 0 { K < 5 ? FORWARD 200 TURN 144 ADD K 1 }'],
    ['a pentagon', 'PENUP GOTO 220 265 PENDN POINT 90 FG 14\nASSIGN K 0 { K < 5 ? FORWARD 200 TURN 72 ADD K 1 }'],
  ],
};

const requireOptions = (lesson) => lesson.require.flatMap((word) => ['--require', word]);

async function openLessons(page) {
  await page.getByRole('button', { name: 'Lessons', exact: true }).click();
  await page.getByRole('region', { name: 'First lessons' }).waitFor();
}

async function chooseLesson(page, lesson) {
  await page.getByRole('combobox', { name: 'Lesson', exact: true }).selectOption({ index: Lessons.indexOf(lesson) });
  await goalDrawn(page, lesson);
}

async function goalDrawn(page, lesson) {
  await page.waitForFunction((id) => document.getElementById('lesson-goal-picture').dataset.drawn === id, lesson.id);
}

// Checks the editor's program; the verdict's result and reasons as shown.
async function checkProgram(page) {
  const verdict = page.locator('#lesson-verdict');
  await page.getByRole('button', { name: 'Check my program' }).click();
  await page.waitForFunction(() => document.getElementById('lesson-verdict').dataset.result !== '', null,
    { timeout: 30000 });
  const result = await verdict.getAttribute('data-result');
  const reasons = await verdict.locator('.lesson-reasons').count() > 0
    ? await verdict.locator('.lesson-reasons').textContent() : '';
  return { result, reasons, text: await verdict.textContent() };
}

// The entries of Help shown, by their commands.
async function shownCommands(page) {
  return page.locator('#help-list .help-command:visible').evaluateAll((items) => items.map((i) => i.dataset.command));
}

const GuideCases = [
  {
    name: 'Help: opened from under the program, a command found by name or by what it does, its manual entry, Insert at the cursor',
    async run({ browser }) {
      const page = await h.openPage(browser);
      const opener = page.getByRole('button', { name: 'Help', exact: true });
      const panel = page.getByRole('region', { name: 'Help' });
      h.expect(await panel.isHidden(), 'Help closed at first');
      h.expectEqual(await opener.getAttribute('aria-expanded'), 'false', 'closed, as the button says');
      await opener.click();
      h.expect(await panel.isVisible(), 'Help opened');
      h.expectEqual(await opener.getAttribute('aria-expanded'), 'true', 'open, as the button says');
      const find = page.getByRole('searchbox', { name: 'Find a command' });
      h.expect(await find.evaluate((e) => e === document.activeElement), 'the focus in the search box');
      // Every command is there at first, with the manual's words.
      h.expectEqual((await shownCommands(page)).length, await page.evaluate(() => KospelTables.commands.length),
        'the commands shown before a search: all of the tables');
      const circle = page.locator('.help-command[data-command="CIRCLE"]');
      h.expect((await circle.textContent()).includes('CIRCLE value') &&
        (await circle.textContent()).includes('circle of that radius around the turtle'), await circle.textContent());
      // Found by a name, by what it does, by words in any case; or not at all.
      for (const [query, commands, said] of [
        ['circle', ['CIRCLE', 'ARC'], '2 commands for "circle".'],
        ['Random', ['RAND'], '1 command for "Random".'],
        ['pen', ['PENUP', 'PENDN'], '2 commands for "pen".'],
        ['  turn   heading ', ['TURN', 'POINT'], '2 commands for "turn   heading".'],
        ['loop', [], 'No command for "loop"; what else matches is below.'],
        ['zebra', [], 'Nothing matches "zebra".'],
      ]) {
        await find.fill(query);
        h.expectEqual((await shownCommands(page)).join(' '), commands.join(' '), `found for "${query}"`);
        h.expectEqual(await page.locator('#help-count').textContent(), said, `what the search says for "${query}"`);
      }
      // A loop's form, from the manual.
      await find.fill('loop');
      h.expect(await page.getByText('{ first operator second ? body-actions }').isVisible(), 'the loop\'s form');
      // The colours by their numbers, found by a colour's name.
      await find.fill('yellow');
      h.expectEqual((await page.locator('.help-colour:visible').allTextContents()).join('|'), '14 yellow', 'a colour found');
      // The manual's section, which the manual page has.
      await find.fill('circle');
      const link = page.getByRole('link', { name: 'CIRCLE in the manual' });
      const anchor = (await link.getAttribute('href')).split('#')[1];
      const manual = fs.readFileSync(path.join(h.WebDir, 'dist', 'manual.html'), 'utf8');
      h.expect(manual.includes(`id="${anchor}"`), `the manual has the section ${anchor}`);
      // Insert puts the command in at the cursor, apart from the word before.
      await h.setProgram(page, 'FORWARD 10');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+End');
      await page.getByRole('button', { name: 'Insert CIRCLE' }).click();
      h.expectEqual(await h.programText(page), 'FORWARD 10 CIRCLE ', 'the command put in');
      await page.keyboard.type('30');
      h.expectEqual(await h.programText(page), 'FORWARD 10 CIRCLE 30', 'typing goes on behind it');
      // Not while the program runs, which is said.
      await h.setProgram(page, '{ 1 = 1 ? TURN 1 }');
      await page.getByRole('button', { name: 'Run', exact: true }).click();
      await h.waitForState(page, 'running');
      await page.getByRole('button', { name: 'Insert CIRCLE' }).click();
      h.expectEqual(await h.programText(page), '{ 1 = 1 ? TURN 1 }', 'nothing put in during a run');
      h.expectEqual(await page.locator('#help-count').textContent(),
        'The program is running: stop it to change the program.', 'why not');
      await page.getByRole('button', { name: 'Stop' }).click();
      // Closed: the focus back on the button that opened it.
      await page.getByRole('button', { name: 'Close help' }).click();
      h.expect(await panel.isHidden(), 'Help closed');
      h.expect(await opener.evaluate((e) => e === document.activeElement), 'the focus back on Help');
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await page.context().close();
    },
  },
  {
    name: 'Help on a phone: tapped open under the program, a command found and tapped in, nothing wider than the screen; opened at the command at the cursor',
    async run({ browser }) {
      const page = await h.openPage(browser, h.FileUrl,
        { contextOptions: { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true } });
      const opener = page.getByRole('button', { name: 'Help', exact: true });
      const near = await opener.boundingBox();
      h.expect(near.y + near.height <= 844, `Help in the first screenful: ${JSON.stringify(near)}`);
      const picture = await page.locator('#screen').evaluate((e) => e.getBoundingClientRect().top + window.scrollY);
      await opener.tap();
      const panel = page.getByRole('region', { name: 'Help' });
      h.expect(await panel.isVisible(), 'Help opened by a tap');
      h.expectEqual(await page.locator('#screen').evaluate((e) => e.getBoundingClientRect().top + window.scrollY),
        picture, 'nothing above the picture moved');
      const find = page.getByRole('searchbox', { name: 'Find a command' });
      await find.tap();
      await find.fill('ellipse');
      h.expectEqual((await shownCommands(page)).join(' '), 'ELLIPSE', 'found');
      const insert = page.getByRole('button', { name: 'Insert ELLIPSE' });
      const box = await insert.boundingBox();
      h.expect(box.height >= 32 && box.width >= 44, `Insert is large enough for a finger: ${box.width}x${box.height}`);
      await h.setProgram(page, '');
      await insert.tap();
      h.expectEqual(await h.programText(page), 'ELLIPSE ', 'the command tapped in');
      // The entry's words are all there without a pointer resting on anything.
      h.expect(await page.getByText('ellipse with those half-axes around the turtle').isVisible(), 'the effect shown');
      h.expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
        'nothing wider than the screen');
      // Help opens at the command the cursor is on, everything else there too; the line under the editor
      // keeps its height whatever it shows.
      await find.fill('');
      await page.getByRole('button', { name: 'Close help' }).tap();
      await h.setProgram(page, 'FORWARD 50 ARC 20 90');
      const line = await page.locator('.cursor-help-row').boundingBox();
      await page.locator('.cm-content .k-command', { hasText: 'ARC' }).tap();
      await page.waitForFunction(() => document.getElementById('cursor-help').textContent.startsWith('ARC'));
      h.expectEqual((await page.locator('.cursor-help-row').boundingBox()).height, line.height, 'the line\'s height');
      await opener.tap();
      h.expectEqual((await shownCommands(page)).length, 25, 'every command');
      const marked = page.locator('.help-command.at-cursor');
      h.expectEqual(await marked.getAttribute('data-command'), 'ARC', 'the command at the cursor marked');
      const at = await marked.boundingBox();
      h.expect(at.y >= 90 && at.y + at.height <= 844, `and in view, below the controls: ${JSON.stringify(at)}`);
      await page.context().close();
    },
  },
  {
    name: 'lessons: each goal is drawn as kospelpng draws the lesson\'s goal program',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await openLessons(page);
      for (const lesson of Lessons) {
        await chooseLesson(page, lesson);
        const expected = native.picture(lesson.program);
        h.expectEqual(expected.status, 0, `kospelpng on ${lesson.file} (${expected.stderr})`);
        h.expectSamePicture(await h.canvasRgb(page, 'lesson-goal-picture'), expected.rgb, `goal ${lesson.id}`);
        h.expectEqual(await page.getByRole('img', { name: /^The goal: / }).getAttribute('aria-label'),
          `The goal: ${lesson.goal.replace(/`/g, '')}`, 'the goal in words');
      }
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await page.context().close();
    },
  },
  {
    name: 'lessons: each check says what kospeldiff says of the answer against the goal, reasons and picture',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await openLessons(page);
      let pictures = 0;
      for (const lesson of Lessons) {
        await chooseLesson(page, lesson);
        for (const [kind, source] of [['the starting program', lesson.start], ...Answers[lesson.id]]) {
          const what = `${lesson.id}, ${kind}`;
          await h.setProgram(page, source);
          const shown = await checkProgram(page);
          const expected = native.diff(lesson.program, source, requireOptions(lesson), true);
          h.expectEqual(expected.stderr, '', `kospeldiff on ${what}`);
          h.expectEqual(shown.result === 'pass' ? 'pass' : 'fail', expected.result, `the result of ${what}`);
          h.expectEqual(shown.result === 'pass', kind.startsWith('right'), `${what} passes only when right`);
          h.expectEqual(shown.reasons, expected.reasons, `the reasons for ${what}`);
          const differences = page.getByRole('img', { name: /^What differs from the goal/ });
          h.expectEqual(await differences.isVisible(), shown.result !== 'pass', `the differences of ${what} shown`);
          if (shown.result === 'pass') {
            h.expect(shown.text.startsWith('Well done'), shown.text);
          } else {
            h.expect(shown.text.startsWith('Not yet: '), shown.text);
            h.expectSamePicture(await h.canvasRgb(page, 'lesson-differences-picture'), expected.picture.rgb,
              `differences ${what}`, expected.picture.width, expected.picture.height);
            pictures++;
          }
        }
      }
      h.expect(pictures >= Lessons.length, 'a picture of differences for every lesson');
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await page.context().close();
    },
  },
  {
    name: 'lessons on a phone: the starting program put in, a lesson failed then passed, moving between lessons, the place kept',
    async run({ browser }) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
      const page = await h.openPage(browser, h.FileUrl, { context });
      await page.getByRole('button', { name: 'Lessons', exact: true }).tap();
      const first = Lessons[0];
      await goalDrawn(page, first);
      const title = page.getByRole('heading', { name: first.title, level: 3 });
      h.expect(await title.isVisible(), 'the first lesson');
      h.expectEqual(await page.locator('#lesson-count').textContent(), `Lesson 1 of ${Lessons.length}`, 'where');
      h.expect(await page.getByRole('button', { name: 'Previous lesson' }).isDisabled(), 'no lesson before the first');
      // The hint, opened by a tap.
      const hint = page.locator('#lesson-hint');
      h.expect(await hint.isHidden(), 'the hint closed');
      await page.getByText('Hint', { exact: true }).tap();
      h.expect(await hint.isVisible(), 'the hint opened');
      // The starting program replaces a changed one only when the learner agrees.
      await h.setProgram(page, 'FORWARD 5 [ mine ]');
      let asked = '';
      page.once('dialog', (dialog) => {
        asked = dialog.message();
        dialog.dismiss();
      });
      await page.getByRole('button', { name: 'Use the starting program' }).tap();
      h.expect(asked.includes(first.title), `asked first: ${asked}`);
      h.expectEqual(await h.programText(page), 'FORWARD 5 [ mine ]', 'refused: the program kept');
      page.once('dialog', (dialog) => dialog.accept());
      await page.getByRole('button', { name: 'Use the starting program' }).tap();
      h.expectEqual(await h.programText(page), first.start, 'the starting program');
      // Failed with the reason, then passed.
      let verdict = await checkProgram(page);
      h.expectEqual(verdict.result, 'fail', 'the starting program is not the goal');
      h.expect(verdict.reasons.startsWith('missing: a white (15) line'), verdict.reasons);
      await h.setProgram(page, Answers[first.id][0][1]);
      verdict = await checkProgram(page);
      h.expectEqual(verdict.result, 'pass', 'the right answer');
      const list = page.getByRole('combobox', { name: 'Lesson', exact: true });
      h.expectEqual(await list.locator('option').first().textContent(), `1. ${first.title} (passed)`, 'marked passed');
      // On and back, and to the last by the list; a check left behind tells nothing.
      await page.getByRole('button', { name: 'Next lesson' }).tap();
      await goalDrawn(page, Lessons[1]);
      h.expect(await page.getByRole('heading', { name: Lessons[1].title, level: 3 }).isVisible(), 'the next lesson');
      h.expectEqual(await page.locator('#lesson-verdict').textContent(), '', 'no verdict yet');
      h.expect(await hint.isHidden(), 'its hint closed');
      await page.getByRole('button', { name: 'Check my program' }).tap();
      await page.getByRole('button', { name: 'Previous lesson' }).tap();
      await goalDrawn(page, first);
      await page.waitForTimeout(500);
      h.expectEqual(await page.locator('#lesson-verdict').getAttribute('data-result'), '', 'the check left behind');
      const last = Lessons[Lessons.length - 1];
      await list.selectOption({ label: `${Lessons.length}. ${last.title}` });
      await goalDrawn(page, last);
      h.expect(await page.getByRole('button', { name: 'Next lesson' }).isDisabled(), 'no lesson after the last');
      await page.getByRole('button', { name: 'Previous lesson' }).tap();
      await goalDrawn(page, Lessons[Lessons.length - 2]);
      // A reload comes back to the lesson, and remembers what was passed.
      await page.reload();
      await page.waitForFunction(() => window.kospelPlayground !== undefined);
      await page.getByRole('button', { name: 'Lessons', exact: true }).tap();
      await goalDrawn(page, Lessons[Lessons.length - 2]);
      h.expectEqual(await list.locator('option').first().textContent(), `1. ${first.title} (passed)`, 'still passed');
      h.expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
        'nothing wider than the screen');
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await context.close();
    },
  },
  {
    name: 'a lesson at 1024 by 768: the picture, the lesson and its check fit the window, the lesson scrolling on its own',
    async run({ browser }) {
      const page = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width: 1024, height: 768 } } });
      const before = await page.locator('#screen').boundingBox();
      await openLessons(page);
      await goalDrawn(page, Lessons[0]);
      const screen = await page.locator('#screen').boundingBox();
      const panel = await page.getByRole('region', { name: 'First lessons' }).boundingBox();
      h.expect(screen.height < before.height && screen.height >= 240, `the picture made room: ${screen.height}`);
      h.expect(panel.y >= screen.y + screen.height && panel.y + panel.height <= 768, `the lesson below it: ${JSON.stringify(panel)}`);
      h.expect(await page.evaluate(() => document.scrollingElement.scrollHeight <= window.innerHeight),
        'the page itself does not scroll');
      await page.getByRole('button', { name: 'Close lessons' }).click();
      const after = await page.locator('#screen').boundingBox();
      h.expectEqual(after.height, before.height, 'the picture\'s size again once the lesson is closed');
      await page.context().close();
    },
  },
];

module.exports = { GuideCases };
