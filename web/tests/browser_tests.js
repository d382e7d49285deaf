// The playground in a real browser: the same program must give the page the
// pixels that kospelpng draws and the trace that kospeltr writes, an error
// its message and its place, WAIT must wait for a key on the page, a slow run
// must show its steps, and an endless run must stop on Stop while the page
// goes on answering. Usage: node browser_tests.js BIN_DIR [PART_OF_A_NAME]
// (with a part of a name, only the cases whose names hold it run).
'use strict';

const fs = require('fs');
const path = require('path');
const { spawn, spawnSync } = require('child_process');
const h = require('./harness');
const { GuideCases } = require('./guide_tests');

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
  ['a token too long: the long token, not the command before it', 'FORWARD 5\nASSIGN COUNTERVARIABLE_X 5',
    'COUNTERVARIABLE_X', 2, 8],
  ['a token too long in a branch passed over', 'ASSIGN A 1 ( A = 2 ?\n  FORWARD ABCDEFGHIJKLMNOPQ ! TURN 5 )',
    'ABCDEFGHIJKLMNOPQ', 2, 11],
  ['a definition never closed: its opener', '[ a square ]\n: SQUARE FORWARD 10 TURN 90', ': SQUARE', 2, 1],
  ['a loop passed over and never closed: its brace', 'ASSIGN A 5\n  { A < 3 ? FORWARD 1', '{', 2, 3],
  ['a true conditional without its ?: its parenthesis', 'ASSIGN A 1\n( A < 3 FORWARD 1', '(', 2, 1],
  ['a nested conditional never closed: its parenthesis', 'ASSIGN A 5 ( A < 3 ? FORWARD 1\n  ( A = 2 ? TURN 4',
    '(', 2, 3],
];

// Errors and what the page adds to the message, which stays the native
// programs' own: the text marked, its place, and words the help must hold
// (and, after a '!', words it must not).
const HelpCases = [
  ['an invalid operator: the operator itself', 'ASSIGN A 1\n( A # 2 ? FORWARD 1 ! )', '#', 'Line 2, column 5',
    ["A condition's operator does not begin with"]],
  ['a command read as a number', 'FORWARD\nTURN 90', 'TURN', 'Line 2, column 1',
    ['FORWARD needs a number here; TURN was read as its number.']],
  ['a command read as a second operand', 'ARC 50\n  TURN 90', 'TURN', 'Line 2, column 3',
    ['ARC needs two numbers here; TURN was read as its second operand.']],
  ['a command read as a variable', 'ASSIGN A 1 ADD CLS 5', 'CLS', 'Line 1, column 16',
    ['ADD needs a variable and a number here; CLS was read as its first operand.']],
  ['a misspelt command', 'FORWARD 10\nFORWRD 10', 'FORWRD', 'Line 2, column 1', ['Did you mean FORWARD?']],
  ['a misspelt command in lower case', 'trun 90', 'trun', 'Line 1, column 1', ['Did you mean TURN?']],
  ['a misspelt subroutine', ': SQUARE FORWARD 10 ;\nSQAURE', 'SQAURE', 'Line 2, column 1', ['Did you mean SQUARE?']],
  ['a misspelt variable', 'ASSIGN SIDE 80\nFORWARD SIDES', 'SIDES', 'Line 2, column 9', ['Did you mean SIDE?']],
  ['a command glued to its number', 'FORWARD10', 'FORWARD10', 'Line 1, column 1', ['Did you mean FORWARD 10?']],
  ['a name far from any', 'ASSIGN SIDE 80 FORWARD HEIGHT', 'HEIGHT', 'Line 1, column 24', ['!Did you mean']],
  ['a comment never closed, in the words of the page', 'FORWARD 10 [ open', '[', 'Line 1, column 12',
    ['The program ends inside a comment', '!file']],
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
      h.expectEqual(result.errorPlace, `Line ${line}, column ${column}: ${result.message}`, 'the error in words');
      h.expect(result.errorHelp.includes('manual'), `the manual's help: ${result.errorHelp}`);
      h.expect(await page.locator('.error-marker').count() === 1, 'a mark in the gutter');
      await page.context().close();
    },
  };
}

function helpCase(name, source, marked, place, phrases) {
  return {
    name: `help: ${name}`,
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      const result = await h.runToEnd(page);
      h.expectEqual('\n' + result.message, native.trace(source).stderr, 'the message, as kospeltr gives it');
      h.expectEqual(result.errorMark, marked, 'marked');
      h.expectEqual(result.errorPlace, `${place}: ${result.message}`, 'the place in words');
      for (const phrase of phrases) {
        if (phrase.startsWith('!')) h.expect(!result.errorHelp.includes(phrase.slice(1)), `"${phrase}" in ${result.errorHelp}`);
        else h.expect(result.errorHelp.includes(phrase), `no "${phrase}" in ${result.errorHelp}`);
      }
      await page.context().close();
    },
  };
}

// What the diagnostics add in a learner's words, beside the exact message:
// the program, whether it ends by itself or is stopped, where the words go
// and a part of them.
const ExplanationCases = [
  ['a loop never closed ends quietly', 'ASSIGN I 0\n{ I < 4 ? FORWARD 10 ADD I 1', 'done', '#run-explained',
    'Your `{` on line 2 is never closed with `}`: the loop ran once and the program ended there.'],
  ['tokens without spaces', 'ASSIGN I 0\n{I<4? FORWARD 10 ADD I 1 }', 'done', '#error-explained',
    'Tokens need spaces between them'],
  ['a subroutine used before its definition', 'SQ\n: SQ FORWARD 10 ;', 'done', '#error-explained',
    'definitions come before the main program'],
  ['a colour by its name', 'BG black', 'done', '#error-explained', 'Colours are numbers from 0 to 15'],
  ['one number too many', 'FORWARD 80 80', 'done', '#error-explained', 'One number too many: FORWARD takes one'],
  ['an endless loop, from the variables the run saw', 'ASSIGN I 0\n{ I < 4 ? FORWARD 1 TURN 1 }', 'stopped',
    '#run-explained', 'I stays 0: does the loop change it?'],
];

function explanationCase(name, source, ending, where, words) {
  return {
    name: `explained: ${name}`,
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      await page.click('#run');
      if (ending === 'stopped') {
        await page.waitForTimeout(500);
        await page.click('#stop');
      }
      await h.waitForState(page, ending);
      await page.waitForFunction(([selector, text]) => document.querySelector(selector).textContent.includes(text),
        [where, words], { timeout: 15000 }).catch(() => {});
      const shown = await page.locator(where).textContent();
      h.expect(shown.includes(words), `"${words}" in ${JSON.stringify(shown)}`);
      h.expect(await page.locator(where).isVisible(), `${where} in view`);
      if (where === '#run-explained') {
        // Said where the status is: the two are next to each other.
        const [status, note] = await Promise.all(['#status', where].map((s) => page.locator(s).boundingBox()));
        h.expect(Math.abs(note.y - (status.y + status.height)) < 40, `beside the status: ${JSON.stringify([status, note])}`);
      }
      h.expectEqual(JSON.stringify(page.pageErrors), '[]', 'no errors in the page');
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
    name: 'typing: every command is coloured in any case, comments are not, names by what they are',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, '');
      await page.locator('.cm-content').focus();
      const commands = await page.evaluate(() => KospelTables.commands.map((c) => c.name));
      h.expectEqual(commands.join(' '), native.tables().commands.map((c) => c.name).join(' '),
        "the page's commands, the native programs' commands");
      const typed = commands.map((c, i) => (i % 2 ? c.toLowerCase() : c)).join(' ') +
        ' [FORWARD] Forwards FOR[x]WARD 1';
      await page.keyboard.type(typed);
      await page.keyboard.press('Escape');
      h.expectEqual(await h.programText(page), typed, 'typed text');
      const classed = (cls) => page.evaluate((c) =>
        Array.from(document.querySelectorAll('.cm-content .' + c)).map((e) => e.textContent).join('|'), cls);
      // The comment inside FOR[x]WARD splits its colouring in two.
      h.expectEqual(await classed('k-command'), typed.split(' ').slice(0, commands.length).join('|') + '|FOR|WARD',
        'coloured commands');
      h.expectEqual(await classed('k-comment'), '[FORWARD]|[x]', 'comments');
      // RAND's variable operand: the token after it, the comment passed over.
      h.expectEqual(await classed('k-variable'), 'Forwards', 'a variable operand');
      await h.setProgram(page, ': Square FORWARD side ;\nASSIGN Side 5 square nothing');
      h.expectEqual(await classed('k-subroutine'), 'Square|square', 'subroutines');
      h.expectEqual(await classed('k-variable'), 'side|Side', 'variables');
      h.expectEqual(await classed('k-unknown'), 'nothing', 'unknown');
      await page.context().close();
    },
  },
  {
    name: 'editor: Ctrl+Z takes back a typed word at once, Ctrl+Y brings it again; Tab can be left; search; brackets',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, 'FORWARD 10\n');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+End');
      await page.waitForTimeout(700);
      await page.keyboard.type('TURN 90');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Control+z');
      h.expectEqual(await h.programText(page), 'FORWARD 10\n', 'after one Ctrl+Z');
      await page.keyboard.press('Control+y');
      h.expectEqual(await h.programText(page), 'FORWARD 10\nTURN 90', 'after redo');
      // Tab indents in the editor; Escape then Tab moves the focus on.
      await page.keyboard.press('Home');
      await page.keyboard.press('Tab');
      h.expect((await h.programText(page)).includes('\n\tTURN 90') ||
        (await h.programText(page)).includes('\n  TURN 90'), 'Tab indents');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => !!document.activeElement.closest('.cm-editor'));
      h.expectEqual(focused, false, 'focus in the editor after Escape, Tab');
      // Search, and the bracket that matches the one at the cursor.
      await h.setProgram(page, 'ASSIGN I 0 { I < 3 ? ADD I 1 }');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+f');
      await page.waitForSelector('.cm-search');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Control+Home');
      for (let i = 0; i < 'ASSIGN I 0 {'.length; i++) await page.keyboard.press('ArrowRight');
      await page.waitForFunction(() => document.querySelectorAll('.cm-matchingBracket').length === 2);
      // During a run Tab leaves the screen too.
      await h.setProgram(page, 'WAIT');
      await page.click('#run');
      await h.waitForState(page, 'waiting');
      await page.locator('#screen').focus();
      await page.keyboard.press('Tab');
      h.expectEqual(await page.evaluate(() => document.activeElement.id), 'show-turtle', 'focus after Tab on the screen');
      h.expectEqual(await page.evaluate(() => document.body.dataset.state), 'waiting', 'Tab is no key for WAIT');
      await page.context().close();
    },
  },
  {
    name: 'help while typing: completion of commands and of the program\'s names; a command\'s help on hover',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, ': SQUARE FORWARD 10 ;\nASSIGN LENGTH 5\n');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+End');
      // The editor takes keys for an open completion only 75 ms after it
      // opened (so that fast typing is not swallowed by it): a loaded machine
      // could otherwise press Enter into the text instead.
      // Tab takes the first completion; Enter takes one only once the
      // arrows have moved into the list.
      const complete = async (typed, keys) => {
        await page.keyboard.type(typed);
        await page.waitForSelector('.cm-tooltip-autocomplete');
        await page.waitForTimeout(150);
        for (const key of keys) await page.keyboard.press(key);
      };
      await complete('FORW', ['Tab']);
      await complete(' LEN', ['Tab']);
      await complete(' SQU', ['ArrowDown', 'Enter']);
      h.expect((await h.programText(page)).endsWith('\nFORWARD LENGTH SQUARE'), `completed: ${await h.programText(page)}`);
      // The manual's operands and effect for the command under the pointer.
      const forward = page.locator('.cm-content .k-command', { hasText: 'FORWARD' }).last();
      await forward.hover();
      await page.waitForSelector('.command-help');
      h.expectEqual(await page.locator('.command-help').textContent(), 'FORWARD value: move value pixels along the heading',
        'help');
      await page.context().close();
    },
  },
  {
    name: 'Enter after a whole command starts a new line, however long the completion has been open',
    async run({ browser }) {
      const page = await h.openPage(browser);
      // Each typed word is already complete; Enter must never glue it to the next line.
      const cases = [['PENUP', 'FORWARD 30'], ['pendn', 'TURN 5'], ['WAIT', 'CLS'], ['CLS', 'FG 3'],
        ['FORW', 'TURN 1']];
      for (const [word, next] of cases) {
        for (const pause of [0, 200, 600]) {
          await h.setProgram(page, '');
          await page.locator('.cm-content').click();
          await page.keyboard.type(word);
          if (pause) await page.waitForTimeout(pause);
          await page.keyboard.press('Enter');
          await page.keyboard.type(next);
          await page.keyboard.press('Escape');
          h.expectEqual(await h.programText(page), `${word}\n${next}`, `"${word}", ${pause} ms, Enter, "${next}"`);
        }
      }
      await page.context().close();
    },
  },
  {
    name: 'the editor says it is read-only during a run; the command at the cursor has its help, on a touch screen too',
    async run({ browser }) {
      const page = await h.openPage(browser, h.FileUrl,
        { contextOptions: { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true } });
      await h.setProgram(page, 'FORWARD 50 WAIT ARC 20 90');
      h.expect(await page.locator('#editor-note').isHidden(), 'no note before the run');
      await page.tap('#run');
      await h.waitForState(page, 'waiting');
      h.expect(await page.locator('#editor-note').isVisible(), 'the read-only note during the run');
      h.expectEqual(await page.locator('.cm-content').getAttribute('aria-readonly'), 'true', 'aria-readonly');
      await page.tap('#continue');
      await h.waitForState(page, 'done');
      h.expect(await page.locator('#editor-note').isHidden(), 'no note after the run');
      h.expectEqual(await page.locator('.cm-content').getAttribute('aria-readonly'), 'false', 'aria-readonly after');
      await page.locator('.cm-content .k-command', { hasText: 'ARC' }).tap();
      await page.waitForFunction(() => document.getElementById('cursor-help').textContent.startsWith('ARC'));
      h.expectEqual(await page.locator('#cursor-help').textContent(),
        'ARC value value: arc of a circle: radius, degrees', 'the help of the command tapped');
      await page.locator('.cm-content .k-number', { hasText: '50' }).tap();
      await page.waitForFunction(() => document.getElementById('cursor-help').textContent === '');
      await page.context().close();
    },
  },
  {
    name: 'the picture: whole-number scale where one fits, coordinates under the pointer, a grid that stays out of the PNG',
    async run({ browser }) {
      const page = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width: 1920, height: 1300 } } });
      const box = await page.locator('#screen').boundingBox();
      h.expectEqual(`${box.width}x${box.height}`, '1280x960', 'the screen at twice its size');
      await page.mouse.move(box.x + 2 * 100 + 1, box.y + 2 * 40 + 1);
      h.expectEqual(await page.locator('#coordinates').textContent(), 'x 100, y 40', 'coordinates');
      await page.check('#show-grid');
      const grid = await page.evaluate(() => document.getElementById('turtle').getContext('2d')
        .getImageData(40, 100, 1, 1).data[3]);
      h.expect(grid > 0, 'a grid line at x = 40');
      h.expectEqual(await nonBackgroundPixels(page), 0, 'the picture itself without the grid');
      await page.context().close();
    },
  },
  {
    name: 'accessibility: the error is announced and scrolled into view zoomed in; a skip link and an early Tab stop for the editor; ' +
      'Pause, Resume and Stop keep the focus',
    async run({ browser }) {
      // A 1280x800 screen at 200 %.
      const page = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width: 640, height: 400 } } });
      const region = await page.evaluate(() => {
        const box = document.getElementById('error-box');
        return { role: box.getAttribute('role'), display: getComputedStyle(box).display };
      });
      h.expect(region.role === 'alert' && region.display !== 'none', `the error's live region before a run: ${JSON.stringify(region)}`);
      await h.setProgram(page, 'ASSIGN SIDE 80\nFORWARD SIDE TURN 90\nFORWARD SIDES\n' + 'TURN 1\n'.repeat(60));
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+End');
      await page.keyboard.press('Control+Enter');
      await h.waitForState(page, 'done');
      await page.waitForTimeout(200);
      const place = await page.locator('#error-place').boundingBox();
      h.expect(place && place.y >= 0 && place.y + place.height <= 400, `the error sentence at ${JSON.stringify(place)}`);
      h.expect(await page.locator('#error-place').evaluate((e) => !!e.closest('[role="alert"]')), 'in the live region');
      h.expectEqual(await page.locator('#error-place').textContent(), "Line 3, column 9: Variable 'SIDES' not found",
        'what is announced');
      await page.context().close();

      // The first Tab stop leads to the program; without it, the editor is among the first stops.
      const keys = await h.openPage(browser);
      await keys.keyboard.press('Tab');
      h.expectEqual(await keys.evaluate(() => document.activeElement.textContent), 'Skip to the program', 'first stop');
      await keys.keyboard.press('Enter');
      h.expect(await keys.evaluate(() => !!document.activeElement.closest('.cm-editor')), 'the skip link leads to the editor');
      await keys.reload();
      await keys.waitForFunction(() => window.kospelPlayground !== undefined);
      let stops = 0;
      while (stops < 20 && !(await keys.evaluate(() => !!document.activeElement.closest('.cm-editor')))) {
        await keys.keyboard.press('Tab');
        stops++;
      }
      h.expect(stops <= 10, `the editor is Tab stop ${stops}`);
      // Pause, Resume and Stop by the keyboard: the focus goes to the control that takes their place.
      await h.setProgram(keys, EndlessLoop);
      await keys.click('#run');
      await keys.locator('#pause').focus();
      await keys.keyboard.press('Enter');
      await h.waitForState(keys, 'paused');
      h.expectEqual(await keys.evaluate(() => document.activeElement.id), 'resume', 'focus after Pause');
      await keys.keyboard.press('Enter');
      await h.waitForState(keys, 'running');
      h.expectEqual(await keys.evaluate(() => document.activeElement.id), 'pause', 'focus after Resume');
      await keys.locator('#stop').focus();
      await keys.keyboard.press('Enter');
      await h.waitForState(keys, 'stopped');
      h.expectEqual(await keys.evaluate(() => document.activeElement.id), 'run', 'focus after Stop');
      await keys.context().close();
    },
  },
  {
    name: 'accessibility: the picture told in words by its background and what is drawn where; the selection readable in both themes',
    async run({ browser }) {
      const page = await h.openPage(browser);
      const cases = [
        ['BG 4 FG 14 CIRCLE 50', ['a red background', 'yellow', 'in the middle', 'the turtle at x 320, y 240'], ['black']],
        ['FG 12 PENUP GOTO 20 20 PENDN GOTO 100 60', ['a blue background', 'light red', 'at the top left',
          'x 20 to 100, y 20 to 60', 'pen down'], ['black']],
        ['BG 0 FG 0 CIRCLE 50', ['a black background', 'nothing drawn'], ['blue']],
      ];
      for (const [source, words, absent] of cases) {
        await h.setProgram(page, source);
        await h.runToEnd(page);
        const label = await page.locator('#screen').getAttribute('aria-label');
        for (const word of words) h.expect(label.includes(word), `"${word}" not in: ${label}`);
        for (const word of absent) h.expect(!label.includes(word), `"${word}" in: ${label}`);
      }
      await page.context().close();
      for (const colorScheme of ['light', 'dark']) {
        const themed = await h.openPage(browser, h.FileUrl, { contextOptions: { colorScheme } });
        await h.setProgram(themed, 'FORWARD 10 FORWARD 20');
        await themed.locator('.cm-content').click();
        await themed.keyboard.press('Control+a');
        await themed.waitForSelector('.cm-selectionBackground');
        const contrast = await themed.evaluate(() => {
          const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
          const luminance = ([r, g, b]) => {
            const f = (c) => { const v = c / 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
            return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
          };
          const ratio = (a, b) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
          const text = luminance(rgb(getComputedStyle(document.querySelector('.cm-line')).color));
          const selection = luminance(rgb(getComputedStyle(document.querySelector('.cm-selectionBackground')).backgroundColor));
          return ratio(text, selection);
        });
        h.expect(contrast >= 4.5, `the selection's contrast in the ${colorScheme} theme: ${contrast.toFixed(2)}`);
        await themed.context().close();
      }
    },
  },
  {
    name: 'layout: the picture grows on a wide screen, the editor and the trace keep room at 1024, ' +
      'Run stays in reach on a phone, the pointer moves nothing, full screen',
    async run({ browser }) {
      const boxOf = (page, selector) => page.locator(selector).boundingBox();
      const wide = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width: 1920, height: 1080 } } });
      const big = await boxOf(wide, '#screen');
      h.expect(big.width >= 1000 && Math.abs(big.width * 3 - big.height * 4) <= 4, `the picture at 1920x1080: ${JSON.stringify(big)}`);
      h.expect((await boxOf(wide, '#editor')).width >= 600, 'the editor at 1920x1080');
      await wide.context().close();

      const laptop = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width: 1024, height: 768 } } });
      h.expect((await boxOf(laptop, '#editor')).width >= 420, `the editor at 1024: ${JSON.stringify(await boxOf(laptop, '#editor'))}`);
      h.expect((await boxOf(laptop, '#screen')).width >= 480, 'the picture at 1024');
      const traceLines = await laptop.evaluate(() => {
        const trace = document.getElementById('trace');
        return trace.clientHeight / parseFloat(getComputedStyle(trace).lineHeight);
      });
      h.expect(traceLines >= 12, `the trace shows ${traceLines.toFixed(1)} lines at 1024x768`);
      // The pointer over the picture's corners moves nothing on the page.
      for (const page of [laptop, await h.openPage(browser)]) {
        const screen = await boxOf(page, '#screen');
        const places = async () => JSON.stringify(await Promise.all(['#save-trace', '#status', '#trace'].map((s) => boxOf(page, s))));
        await page.mouse.move(screen.x + 1, screen.y + 1);
        const before = await places();
        await page.mouse.move(screen.x + screen.width - 0.25, screen.y + screen.height - 0.25);
        const corner = await page.locator('#coordinates').textContent();
        h.expect(/^x 63\d, y 47\d$/.test(corner), `coordinates at the corner: ${corner}`);
        h.expectEqual(await places(), before, 'the page under the pointer');
        if (page !== laptop) await page.context().close();
      }
      // The picture alone on the whole screen, at 4:3.
      await laptop.click('#full-screen');
      await laptop.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'screen-box');
      const full = await boxOf(laptop, '#screen');
      const viewport = await laptop.evaluate(() => [window.innerWidth, window.innerHeight]);
      h.expect(Math.abs(full.width * 3 - full.height * 4) <= 4 && full.width <= viewport[0] && full.height <= viewport[1] &&
        (full.width >= viewport[0] - 2 || full.height >= viewport[1] - 2), `the picture on the whole screen: ${JSON.stringify(full)}`);
      await laptop.evaluate(() => document.exitFullscreen());
      await laptop.context().close();

      const phone = await h.openPage(browser, h.FileUrl,
        { contextOptions: { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true } });
      for (const selector of ['#run', '#editor', '#screen']) {
        const box = await boxOf(phone, selector);
        h.expect(box.y >= 0 && box.y + Math.min(box.height, 120) <= 844, `${selector} in the first screenful: ${JSON.stringify(box)}`);
      }
      await phone.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      await phone.waitForTimeout(100);
      const run = await boxOf(phone, '#run');
      h.expect(run.y >= 0 && run.y + run.height <= 844, `Run after scrolling down: ${JSON.stringify(run)}`);
      await phone.context().close();
    },
  },
  {
    name: 'Ctrl+Enter runs, leaves the text as it was and the focus in the editor; an error far to the right is scrolled into view',
    async run({ browser }) {
      const page = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width: 1024, height: 768 } } });
      await h.setProgram(page, 'FORWARD 1 ' + 'TURN 1 '.repeat(42) + 'JUMP');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('Control+Enter');
      await h.waitForState(page, 'done');
      h.expect(await page.evaluate(() => !!document.activeElement.closest('.cm-editor')), 'focus in the editor');
      h.expectEqual(await h.programText(page), 'FORWARD 1 ' + 'TURN 1 '.repeat(42) + 'JUMP', 'the program after Ctrl+Enter');
      const result = await h.pageResult(page);
      h.expectEqual(result.errorPlace, "Line 1, column 305: Command 'JUMP' not found", 'error');
      const mark = await page.locator('.cm-content .m-error').boundingBox();
      const editor = await page.locator('.cm-scroller').boundingBox();
      h.expect(mark && mark.x >= editor.x && mark.x + mark.width <= editor.x + editor.width,
        `the mark at ${JSON.stringify(mark)} within the editor at ${JSON.stringify(editor)}`);
      await page.context().close();
    },
  },
  {
    name: 'never lose work: autosave survives a reload; an example asks before replacing a changed program',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+End');
      await page.keyboard.type('\nFORWARD 77');
      await page.reload();
      await page.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expect((await h.programText(page)).endsWith('\nFORWARD 77'), 'the typed line after a reload');
      // ArrowDown in the list of examples: refused, then accepted; Ctrl+Z brings the program back.
      const mine = await h.programText(page);
      const asked = [];
      page.once('dialog', (dialog) => {
        asked.push(dialog.message());
        dialog.dismiss();
      });
      await page.locator('#examples').focus();
      await page.keyboard.press('ArrowDown');
      await page.waitForTimeout(200);
      h.expectEqual(asked.length, 1, 'asked before replacing');
      h.expectEqual(await h.programText(page), mine, 'program after refusing');
      page.once('dialog', (dialog) => dialog.accept());
      await page.selectOption('#examples', { label: 'flower' });
      h.expectEqual(await h.programText(page),
        fs.readFileSync(path.join(RepositoryExamples, 'flower.kos'), 'utf8'), 'program after accepting');
      // Not changed since it was opened: the next example comes without asking.
      page.once('dialog', (dialog) => {
        asked.push(dialog.message());
        dialog.dismiss();
      });
      await page.selectOption('#examples', { label: 'first' });
      h.expectEqual(asked.length, 1, 'asked again for an unchanged example');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+z');
      await page.keyboard.press('Control+z');
      h.expectEqual(await h.programText(page), mine, 'program after two Ctrl+Z');
      await page.context().close();
    },
  },
  {
    name: 'two tabs keep their own programs, a reload each its own; a new tab offers the other tabs\' programs',
    async run({ browser }) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
      const open = async () => h.openPage(browser, h.FileUrl, { context });
      const edit = async (page, text) => {
        await h.setProgram(page, text);
        await page.waitForTimeout(400);
      };
      const first = await open();
      const second = await open();
      await edit(first, 'FORWARD 11');
      await edit(second, '[ Second tab ]\nFORWARD 22');
      await first.reload();
      await first.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expectEqual(await h.programText(first), 'FORWARD 11', 'the first tab after a reload');
      await second.reload();
      await second.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expectEqual(await h.programText(second), '[ Second tab ]\nFORWARD 22', 'the second tab after a reload');
      // A tab duplicated with its session: the first write tells the two apart.
      const tab = await first.evaluate(() => sessionStorage.getItem('kospel.tab'));
      const duplicate = await context.newPage();
      await duplicate.addInitScript((id) => sessionStorage.setItem('kospel.tab', id), tab);
      await duplicate.goto(h.FileUrl);
      await duplicate.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expectEqual(await h.programText(duplicate), 'FORWARD 11', 'the duplicate starts as its tab');
      await edit(duplicate, 'FORWARD 33');
      await first.waitForTimeout(200);
      await first.reload();
      await first.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expectEqual(await h.programText(first), 'FORWARD 11', 'the first tab after its duplicate changed');
      await first.close();
      await second.close();
      await duplicate.close();
      // A new tab: the program changed last, and the others to open.
      const third = await open();
      h.expectEqual(await h.programText(third), 'FORWARD 33', 'a new tab starts with the program changed last');
      await third.locator('#examples').focus();
      const kept = await third.locator('#examples optgroup.kept option').allTextContents();
      h.expect(kept.length === 2 && kept[0].startsWith('FORWARD 11') && kept[1].startsWith('Second tab'),
        `programs kept: ${JSON.stringify(kept)}`);
      const value = await third.locator('#examples optgroup.kept option').first().getAttribute('value');
      third.once('dialog', (dialog) => dialog.accept());
      await third.selectOption('#examples', value);
      h.expectEqual(await h.programText(third), 'FORWARD 11', 'a kept program opened');
      await context.close();
    },
  },
  {
    name: 'Save writes the program as a .kos file, Open reads one back after asking',
    async run({ browser }) {
      const page = await h.openPage(browser);
      const source = '[ Grüße ]\nFORWARD 20\n';
      await h.setProgram(page, source);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-file')]);
      h.expectEqual(download.suggestedFilename(), 'program.kos', 'file name');
      h.expectEqual(fs.readFileSync(await download.path(), 'utf8'), source, 'saved text');
      // Saved: not changed, so a file opens without a question.
      await page.locator('#open-input').setInputFiles({ name: 'a.kos', mimeType: 'text/plain',
        buffer: Buffer.from('CIRCLE 40\n') });
      await page.waitForFunction(() => window.kospelPlayground.text === 'CIRCLE 40\n');
      await page.locator('.cm-content').click();
      await page.keyboard.type('TURN 5 ');
      const asked = [];
      page.once('dialog', (dialog) => {
        asked.push(dialog.message());
        dialog.accept();
      });
      await page.locator('#open-input').setInputFiles({ name: 'b.kos', mimeType: 'text/plain',
        buffer: Buffer.from('ELLIPSE 30 20') });
      await page.waitForFunction(() => window.kospelPlayground.text === 'ELLIPSE 30 20');
      h.expectEqual(asked.length, 1, 'asked before the file replaced a changed program');
      // Save suggests the name of the file opened, or of the example.
      const saved = async () => {
        const [again] = await Promise.all([page.waitForEvent('download'), page.click('#save-file')]);
        return again.suggestedFilename();
      };
      h.expectEqual(await saved(), 'b.kos', 'the name of the file opened');
      page.once('dialog', (dialog) => dialog.accept());
      await page.selectOption('#examples', { label: 'flower' });
      h.expectEqual(await saved(), 'flower.kos', 'the name of the example opened');
      await page.context().close();
    },
  },
  {
    name: 'the share link follows the program: an edit after Share is in the link',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, 'FORWARD 10');
      await page.click('#share');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+End');
      await page.keyboard.type(' TURN 33');
      await page.waitForFunction(() => window.Kospel.programFromFragment(location.hash) === 'FORWARD 10 TURN 33');
      const link = await page.evaluate(() => location.href);
      h.expectEqual(await page.locator('#share-link').inputValue(), link, 'link shown');
      await page.context().close();
      const opened = await h.openPage(browser, link);
      h.expectEqual(await h.programText(opened), 'FORWARD 10 TURN 33', 'program of the link');
      // A link opened over a changed program asks first, at load and on a new address alike.
      await opened.locator('.cm-content').click();
      await opened.keyboard.press('Control+End');
      await opened.keyboard.type(' CIRCLE 9');
      const asked = [];
      opened.on('dialog', (dialog) => {
        asked.push(dialog.message());
        dialog.dismiss();
      });
      await opened.evaluate(() => { location.hash = window.Kospel.programFragment('CLS'); });
      await opened.waitForTimeout(300);
      h.expectEqual(asked.length, 1, 'asked before a new link replaced the program');
      h.expectEqual(await h.programText(opened), 'FORWARD 10 TURN 33 CIRCLE 9', 'program kept');
      h.expectEqual(await opened.evaluate(() => window.Kospel.programFromFragment(location.hash)),
        'FORWARD 10 TURN 33 CIRCLE 9', 'the link follows the program kept');
      // The same browser, the changed program in its storage, a link opened in a new page.
      await opened.waitForTimeout(400);
      const second = await opened.context().newPage();
      second.on('dialog', (dialog) => {
        asked.push(dialog.message());
        dialog.accept();
      });
      await second.goto(h.FileUrl + await opened.evaluate(() => window.Kospel.programFragment('CLS')));
      await second.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expectEqual(asked.length, 2, 'asked at load');
      h.expectEqual(await h.programText(second), 'CLS', 'the link\'s program, once accepted');
      // Refused at load: the program kept, and the link's program gone from the address.
      await second.locator('.cm-content').click();
      await second.keyboard.press('Control+End');
      await second.keyboard.type(' FG 2');
      await second.waitForTimeout(400);
      const third = await opened.context().newPage();
      third.on('dialog', (dialog) => dialog.dismiss());
      await third.goto(h.FileUrl + await opened.evaluate(() => window.Kospel.programFragment('BG 3')));
      await third.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expectEqual(await h.programText(third), 'CLS FG 2', 'the program kept after refusing');
      h.expectEqual(await third.evaluate(() => location.hash), '', 'the address after refusing');
      await opened.context().close();
    },
  },
  {
    name: 'errors before a run: the loader and the prescan underline what they would report',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, 'FORWARD 1 [ a comment\nTURN 4');
      await page.waitForSelector('.cm-lintRange-error');
      h.expectEqual(await page.locator('.cm-lintRange-error').first().textContent(), '[', 'underlined');
      await h.setProgram(page, '[ one ]\n: SQ FORWARD 2');
      await page.waitForFunction(() => document.querySelector('.cm-lintRange-error') &&
        document.querySelector('.cm-lintRange-error').textContent === ': SQ');
      await page.hover('.cm-lintRange-error');
      await page.waitForSelector('.cm-tooltip-lint');
      h.expectEqual(await page.locator('.cm-tooltip-lint').textContent(), "Line 2, column 1: Missing ';' in 'SQ'",
        'message');
      // Errors only a run finds are not guessed at; a fixed text clears the mark.
      await h.setProgram(page, 'JUMP 5');
      await page.waitForFunction(() => !document.querySelector('.cm-lintRange-error'));
      h.expectEqual(await page.evaluate(() => document.body.dataset.state), 'idle', 'nothing was run');
      await page.context().close();
    },
  },
  {
    name: 'quiet endings: an opener never closed is underlined as a warning, drawn unlike an error; the run is unchanged',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      const cases = [
        ['ASSIGN A 1\n{ A < 3 ? FORWARD 1', '{', "Line 2, column 1: This '{' is never closed with '}'"],
        ['( 1 = 2 ? FORWARD 1 ! TURN 3', '!', "Line 1, column 21: This '!' is never closed with ')'"],
        ['[ ( ] FORWARD 5\n  ( 1 = 2 ? FORWARD 10 ) FORWARD 20', '(', "Line 2, column 3: This '(' has no '!'"],
        ['( 1 = 1 ? FORWARD 1', '(', "Line 1, column 1: This '(' is never closed with '!' and ')'"],
      ];
      for (const [source, marked, words] of cases) {
        await h.setProgram(page, source);
        await page.waitForSelector('.cm-lintRange-warning');
        h.expectEqual(await page.locator('.cm-lintRange-warning').textContent(), marked, `underlined in ${source}`);
        h.expectEqual(await page.locator('.cm-lintRange-error').count(), 0, 'no error');
        await page.hover('.cm-lintRange-warning');
        await page.waitForSelector('.cm-tooltip-lint');
        const tooltip = await page.locator('.cm-tooltip-lint').textContent();
        h.expect(tooltip.startsWith(words), `the warning in words: ${tooltip}`);
        await page.mouse.move(0, 0);
        const result = await h.runToEnd(page);
        h.expectEqual(result.status, 0, 'the run ends as it did');
        h.expectEqual(result.trace, native.trace(source).stdout, 'the trace');
      }
      // An error and a warning side by side look different.
      await h.setProgram(page, '{ 1 = 1 ? FORWARD 1');
      await page.waitForSelector('.cm-lintRange-warning');
      const warning = await page.evaluate(() => {
        const style = getComputedStyle(document.querySelector('.cm-lintRange-warning'));
        return [style.backgroundImage, style.backgroundColor, style.textDecorationLine].join(' ');
      });
      await h.setProgram(page, 'FORWARD 1 [ open');
      await page.waitForSelector('.cm-lintRange-error');
      const error = await page.evaluate(() => {
        const style = getComputedStyle(document.querySelector('.cm-lintRange-error'));
        return [style.backgroundImage, style.backgroundColor, style.textDecorationLine].join(' ');
      });
      h.expect(warning !== error, `a warning drawn as an error: ${warning}`);
      // Closed again, the warning goes.
      await h.setProgram(page, '{ 1 = 2 ? FORWARD 1 }');
      await page.waitForFunction(() => !document.querySelector('.cm-lintRange-warning'));
      await page.context().close();
    },
  },
  {
    name: 'results are cleared when a run starts or another example is opened',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, 'FORWARD 50 JUMP');
      await h.runToEnd(page);
      h.expect(await page.locator('#error-box').isVisible(), 'the error is shown');
      // The manual's section on errors, rendered beside the page by the build.
      const href = await page.locator('#error-help a').getAttribute('href');
      const [file, section] = href.split('#');
      h.expect(fs.readFileSync(path.join(h.WebDir, file), 'utf8').includes(`id="${section}"`),
        `the manual has the section ${href}`);
      page.once('dialog', (dialog) => dialog.accept());
      await page.selectOption('#examples', { label: 'first' });
      const after = await h.pageResult(page);
      h.expectEqual(after.trace + after.errorPlace + after.errorMark, '', 'trace, error and mark after opening');
      h.expectEqual(await nonBackgroundPixels(page), 0, 'the start screen is blue');
      const turtle = await page.evaluate(() => document.getElementById('turtle').getContext('2d')
        .getImageData(320, 250, 1, 1).data[3]);
      h.expect(turtle > 0, 'the turtle at the centre, pointing down');
      await page.context().close();
    },
  },
  {
    name: 'at 390x844: the picture is in the first screenful after Run, nothing scrolls sideways, a tap answers WAIT',
    async run({ browser }) {
      const page = await h.openPage(browser, h.FileUrl,
        { contextOptions: { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true } });
      await h.setProgram(page, 'FORWARD 50 WAIT TURN 90 FORWARD 50');
      await page.tap('#run');
      await h.waitForState(page, 'waiting');
      const box = await page.locator('#screen').boundingBox();
      h.expect(box.y >= 0 && box.y + box.height <= 844 && box.width >= 300,
        `the picture at ${JSON.stringify(box)}`);
      h.expectEqual(await page.evaluate(() => document.documentElement.scrollWidth), 390, 'page width');
      await page.tap('#screen');
      await h.waitForState(page, 'done');
      h.expect((await h.traceText(page)).endsWith('\nWait ended\nTurn 90\nForward 50'),
        'the run went on after the tap');
      // A click on Continue answers a WAIT too.
      await h.setProgram(page, 'WAIT FORWARD 5');
      await page.tap('#run');
      await h.waitForState(page, 'waiting');
      await page.tap('#continue');
      await h.waitForState(page, 'done');
      await page.context().close();
    },
  },
  {
    name: 'Step does one command at a time and marks it; Pause and Resume',
    async run({ browser, native }) {
      const source = 'FORWARD 10\nTURN 90 FORWARD 20\nTURN 45';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      const lines = async () => (await h.traceText(page)).split('\n').slice(1);
      // The first Step starts the run, paused before its first command.
      await page.click('#step');
      await h.waitForState(page, 'paused');
      h.expectEqual((await lines()).join('|'), 'CLS', 'trace after the first Step');
      await page.waitForFunction(() => window.kospelPlayground.mark('running') !== '');
      h.expectEqual(await page.evaluate(() => window.kospelPlayground.mark('running')), 'FORWARD',
        'marked before the first command');
      await page.click('#step');
      await h.waitForTrace(page, (trace) => trace.endsWith('Forward 10'));
      await h.waitForState(page, 'paused');
      h.expectEqual((await lines()).join('|'), 'CLS|Forward 10', 'trace after one Step');
      await page.click('#step');
      await h.waitForTrace(page, (trace) => trace.endsWith('Turn 90'));
      await h.waitForState(page, 'paused');
      h.expectEqual((await lines()).join('|'), 'CLS|Forward 10|Turn 90', 'trace after two Steps');
      await page.waitForFunction(() => window.kospelPlayground.mark('running') === 'TURN 90');
      h.expect(await page.locator('#resume').isVisible(), 'Resume is offered');
      await page.getByRole('button', { name: 'Resume' }).click();
      await h.waitForState(page, 'done');
      h.expectEqual(await h.traceText(page), native.trace(source).stdout, 'trace');
      // Pause stops an endless run where it is; Stop ends it.
      await h.setProgram(page, 'ASSIGN I 0 { 1 = 1 ? ADD I 1 }');
      await page.getByRole('button', { name: 'Run' }).click();
      await page.waitForTimeout(200);
      await page.getByRole('button', { name: 'Pause' }).click();
      await h.waitForState(page, 'paused');
      const held = await h.traceSteps(page);
      await page.waitForTimeout(300);
      h.expectEqual(await h.traceSteps(page), held, 'trace while paused');
      await page.getByRole('button', { name: 'Step' }).click();
      await page.waitForFunction((n) => window.kospelPlayground.traceSteps > n, held);
      await page.getByRole('button', { name: 'Stop' }).click();
      await h.waitForState(page, 'stopped');
      for (const name of ['Run', 'Pause', 'Step', 'Stop']) {
        h.expectEqual(await page.getByRole('button', { name, exact: true }).count(), 1, `a button named ${name}`);
      }
      h.expectEqual(await page.locator('#speed').getAttribute('aria-valuetext'), 'instant', 'speed in words');
      await page.context().close();
    },
  },
  {
    name: 'embed: a postMessage runs a program; the answer has the trace kospeltr gives, the message and the picture',
    async run({ browser, native }) {
      const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
      const page = await context.newPage();
      await page.goto('file://' + path.join(h.WebDir, 'embed-example.html'));
      const frame = page.frameLocator('#picture');
      await frame.locator('#run').waitFor();
      const ask = (program, id) => page.evaluate(([text, n]) => new Promise((resolve) => {
        window.addEventListener('message', function answer(event) {
          if (event.data.type !== 'kospel-result' || event.data.id !== n) return;
          window.removeEventListener('message', answer);
          resolve(event.data);
        });
        document.getElementById('picture').contentWindow.postMessage({ type: 'kospel-run', program: text, id: n }, '*');
      }), [program, id]);
      const source = fs.readFileSync(path.join(RepositoryExamples, 'first.kos'), 'utf8');
      const result = await ask(source, 7);
      h.expectEqual(result.status, 0, 'status');
      h.expectEqual(result.trace, native.trace(source).stdout, 'trace');
      h.expect(result.png.startsWith('data:image/png;base64,'), 'a PNG');
      const png = h.decodePng(Buffer.from(result.png.split(',')[1], 'base64'));
      h.expectSamePicture(png, native.picture(source).rgb, 'embed png');
      const failed = await ask('FORWARD 10\n  JUMP 5', 8);
      h.expectEqual(JSON.stringify([failed.status, failed.message, failed.line, failed.column]),
        JSON.stringify([1, "Command 'JUMP' not found", 2, 3]), 'an error');
      // The picture alone loads no editor.
      const loaded = [];
      page.on('request', (request) => loaded.push(request.url()));
      await page.goto('file://' + path.join(h.WebDir, 'embed.html') + '?run=1#program=' +
        Buffer.from('CIRCLE 50').toString('base64url'));
      await page.waitForFunction(() => document.body.dataset.state === 'done');
      h.expect(!loaded.some((u) => /kospel-(editor|manual)\.js/.test(u)), `loaded without ?editor=1: ${loaded.join(' ')}`);
      h.expect(await page.locator('#editor').isHidden(), 'no editor shown');
      // A program in the frame's address, run at once.
      const link = 'file://' + path.join(h.WebDir, 'embed.html') + '?run=1&editor=1' +
        '#program=' + Buffer.from('CIRCLE 50').toString('base64url');
      await page.goto(link);
      await page.waitForFunction(() => document.body.dataset.state === 'done');
      h.expectEqual(await page.evaluate(() => document.querySelector('.cm-content').textContent), 'CIRCLE 50', 'editor');
      await context.close();
    },
  },
  {
    name: 'embed: every run gets exactly one answer, also one stopped or replaced by another',
    async run({ browser }) {
      const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
      const page = await context.newPage();
      await page.goto('file://' + path.join(h.WebDir, 'embed-example.html'));
      await page.frameLocator('#picture').locator('#run').waitFor();
      await page.evaluate(() => {
        window.answers = [];
        window.addEventListener('message', (event) => {
          if (event.data.type === 'kospel-result') window.answers.push(event.data);
        });
        window.tell = (message) => document.getElementById('picture').contentWindow.postMessage(message, '*');
      });
      const answers = () => page.evaluate(() => window.answers.map((a) => [a.id, a.status]));
      const waitForAnswers = (n) => page.waitForFunction((count) => window.answers.length >= count, n);
      // Stopped by a message, then by the frame's own Stop button.
      await page.evaluate((program) => window.tell({ type: 'kospel-run', program, id: 'a' }), EndlessLoop);
      await page.waitForTimeout(300);
      await page.evaluate(() => window.tell({ type: 'kospel-stop' }));
      await waitForAnswers(1);
      await page.evaluate((program) => window.tell({ type: 'kospel-run', program, id: 'b' }), EndlessLoop);
      await page.waitForTimeout(300);
      await page.frameLocator('#picture').locator('#stop').click();
      await waitForAnswers(2);
      // Replaced by a second run, and by a program loaded over it; a stop with
      // no run going answers nothing.
      await page.evaluate((program) => {
        window.tell({ type: 'kospel-run', program, id: 'c' });
        window.tell({ type: 'kospel-run', program: 'CIRCLE 20', id: 'd' });
      }, EndlessLoop);
      await waitForAnswers(4);
      await page.evaluate((program) => window.tell({ type: 'kospel-run', program, id: 'e' }), 'WAIT');
      await page.frameLocator('#picture').locator('body[data-state="waiting"]').waitFor();
      await page.evaluate(() => window.tell({ type: 'kospel-load', program: 'FORWARD 5' }));
      await waitForAnswers(5);
      await page.evaluate(() => window.tell({ type: 'kospel-stop' }));
      await page.waitForTimeout(300);
      h.expectEqual(JSON.stringify(await answers()),
        JSON.stringify([['a', 'stopped'], ['b', 'stopped'], ['c', 'replaced'], ['d', 0], ['e', 'stopped']]),
        'the answers, in order');
      const stopped = await page.evaluate(() => window.answers[0]);
      h.expect(stopped.trace.includes('\nForward 5\nTurn 7\n') && stopped.png.startsWith('data:image/png'),
        'a stopped run answers with its trace and its picture so far');
      h.expect(/stopped/i.test(stopped.message), `the message of a stopped run: ${stopped.message}`);
      await context.close();
    },
  },
  {
    name: 'embed: runs asked back to back get one answer each, in order, with their own traces; a program that is no text is refused',
    async run({ browser, native }) {
      const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto('file://' + path.join(h.WebDir, 'embed-example.html'));
      await page.frameLocator('#picture').locator('#run').waitFor();
      await page.evaluate(() => {
        window.answers = [];
        window.addEventListener('message', (event) => {
          if (event.data.type === 'kospel-result') window.answers.push(event.data);
        });
        window.tell = (message) => document.getElementById('picture').contentWindow.postMessage(message, '*');
      });
      const waitForAnswers = (n) => page.waitForFunction((count) => window.answers.length >= count, n, { timeout: 30000 });
      // A learner double-clicking Run: four runs asked at once, each endless
      // loop told apart by its lines; the last one ends by itself.
      const programs = [1, 2, 3].map((k) => `{ 1 = 1 ? FORWARD ${k} TURN 7 }`).concat(['FORWARD 4 CIRCLE 40']);
      await page.evaluate((texts) => texts.forEach((program, i) => window.tell({ type: 'kospel-run', program, id: i + 1 })),
        programs);
      await waitForAnswers(4);
      await page.waitForTimeout(500);
      let answers = await page.evaluate(() => window.answers);
      h.expectEqual(JSON.stringify(answers.map((a) => [a.id, a.status])),
        JSON.stringify([[1, 'replaced'], [2, 'replaced'], [3, 'replaced'], [4, 0]]), 'one answer a run, in order');
      h.expectEqual(answers[3].trace, native.trace(programs[3]).stdout, 'the last run answers with its own whole trace');
      h.expect(answers[3].traceWhole === true, 'the finished run says its trace is whole');
      for (const [i, a] of answers.slice(0, 3).entries()) {
        // Each replaced run's trace is its own loop's, and bounded.
        const moves = new Set(a.trace.match(/^Forward \d+$/mg) || []);
        h.expectEqual(JSON.stringify([...moves]), JSON.stringify([`Forward ${i + 1}`]), `run ${i + 1}'s trace is its own (${JSON.stringify(a.trace.slice(0, 60))}, ${a.traceWhole})`);
        h.expect(new TextEncoder().encode(a.trace).length <= 64 * 1024, `run ${i + 1}'s trace is bounded`);
      }
      // A run replaced after a while answers with its trace's latest part,
      // within the documented 64 KB.
      await page.evaluate((program) => window.tell({ type: 'kospel-run', program, id: 'long' }), EndlessLoop);
      await page.waitForTimeout(1500);
      // Not a text: nothing runs, the run going on is replaced and answered
      // first, then the refusal.
      await page.evaluate(() => window.tell({ type: 'kospel-run', program: 42, id: 'number' }));
      await page.evaluate(() => window.tell({ type: 'kospel-run', id: 'none' }));
      await waitForAnswers(7);
      await page.waitForTimeout(300);
      answers = await page.evaluate(() => window.answers.slice(4));
      h.expectEqual(JSON.stringify(answers.map((a) => [a.id, a.status])),
        JSON.stringify([['long', 'replaced'], ['number', 'refused'], ['none', 'refused']]), 'replaced, then refused');
      const long = answers[0];
      h.expect(!long.traceWhole && long.trace.length > 0 && new TextEncoder().encode(long.trace).length <= 64 * 1024,
        `a long run's trace is bounded: ${long.trace.length} characters, whole ${long.traceWhole}`);
      h.expect(/\nForward 5\nTurn 7\n/.test(long.trace.slice(-200)), `its latest lines: ${JSON.stringify(long.trace.slice(-40))}`);
      h.expect(/text/.test(answers[1].message) && answers[1].trace === '', `the refusal: ${answers[1].message}`);
      h.expectEqual(await page.frameLocator('#picture').locator('body').getAttribute('data-state'), 'idle',
        'nothing runs after a refusal');
      h.expectEqual(JSON.stringify(errors), '[]', 'no errors in the page');
      await context.close();
    },
  },
  {
    name: 'keyboard: how to leave the editor is shown while it has the focus, and its Escape stops no run; Step, Back and To cursor by their keys, listed in Help',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, EndlessLoop);
      h.expect(await page.locator('#editor-keys').isHidden(), 'no note while the editor has no focus');
      await page.locator('.cm-content').click();
      h.expect(await page.locator('#editor-keys').isVisible(), 'the note while the editor has the focus');
      h.expect((await page.locator('#editor-keys').textContent()).includes('Esc then Tab leaves the editor'),
        'the note says how to leave it');
      await page.click('#run');
      await h.waitForState(page, 'running');
      await page.locator('.cm-content').focus();
      await page.keyboard.press('Escape');
      await page.waitForTimeout(300);
      h.expectEqual(await page.evaluate(() => document.body.dataset.state), 'running', 'Escape in the editor stops nothing');
      await page.keyboard.press('Tab');
      h.expect(!(await page.evaluate(() => !!document.activeElement.closest('.cm-editor'))), 'Esc then Tab left the editor');
      h.expect(await page.locator('#editor-keys').isHidden(), 'the note goes with the focus');
      await page.keyboard.press('Escape');
      await h.waitForState(page, 'stopped');
      // The debugger's keys, each from outside and inside the editor.
      await h.setProgram(page, 'FORWARD 10\nTURN 90\nFORWARD 20\nTURN 90');
      await page.locator('#screen').focus();
      await page.keyboard.press('F10');
      await h.waitForState(page, 'paused');
      await page.keyboard.press('F10');
      await page.waitForFunction(() => window.kospelPlayground.traceSteps === 1);
      await page.keyboard.press('F10');
      await page.waitForFunction(() => window.kospelPlayground.traceSteps === 2);
      await page.keyboard.press('Shift+F10');
      await page.waitForFunction(() => window.kospelPlayground.traceSteps === 1);
      await page.evaluate(() => window.kospelPlayground.editor.focus());
      await page.keyboard.press('Control+End');
      await page.keyboard.press('Control+F10');
      await page.waitForFunction(() => /before line 4/.test(document.getElementById('status').textContent));
      h.expect((await page.locator('#step').getAttribute('title')).includes('(F10)'), 'Step names its key');
      await page.click('#open-help');
      const keys = await page.locator('#help-keys').textContent();
      for (const key of ['Ctrl+Enter', 'F10', 'Shift+F10', 'Ctrl+F10', 'Esc then Tab']) {
        h.expect(keys.includes(key), `Help lists ${key}: ${keys}`);
      }
      h.expect(await page.locator('#help-keys').isVisible(), 'the keys shown in Help');
      h.expectEqual(JSON.stringify(page.pageErrors), '[]', 'no errors in the page');
      await page.context().close();
    },
  },
  {
    name: 'keyboard: opening Lessons puts the focus where Tab reaches Close and the list; Check my program keeps the focus',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await page.click('#open-lessons');
      await page.keyboard.press('Tab');
      h.expectEqual(await page.evaluate(() => document.activeElement.id), 'close-lessons', 'Tab reaches Close');
      await page.keyboard.press('Tab');
      h.expectEqual(await page.evaluate(() => document.activeElement.id), 'lesson-list', 'then the list');
      await page.locator('#lesson-check').focus();
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => !/Checking/.test(document.getElementById('lesson-verdict').textContent) &&
        document.getElementById('lesson-verdict').textContent !== '', null, { timeout: 30000 });
      h.expectEqual(await page.evaluate(() => document.activeElement.id), 'lesson-check', 'the focus stays on Check');
      await page.context().close();
    },
  },
  {
    name: "languages: each chosen from the menu (kept after a reload) or from the browser's own; Arabic right to left with the program, picture and trace left to right; explanations translated beside the exact message",
    async run({ browser }) {
      const catalogues = JSON.parse(fs.readFileSync(path.join(h.WebDir, 'dist', 'word-catalogues.json'), 'utf8'));
      // The browser's language picks the page's: exactly, or by its first part.
      for (const [locale, expected] of [['fr-FR', 'fr'], ['pt-PT', 'pt-BR'], ['de-AT', 'de'], ['ja-JP', 'en']]) {
        const page = await h.openPage(browser, h.FileUrl, { contextOptions: { locale } });
        h.expectEqual(await page.evaluate(() => document.documentElement.lang), expected, `the page for a browser in ${locale}`);
        await page.context().close();
      }
      const page = await h.openPage(browser);
      for (const [language, direction] of [['es', 'ltr'], ['pt-BR', 'ltr'], ['fr', 'ltr'], ['de', 'ltr'], ['ar', 'rtl']]) {
        const words = catalogues[language];
        await page.selectOption('#language', language);
        const shown = await page.evaluate(() => ({
          lang: document.documentElement.lang, dir: document.documentElement.dir,
          run: document.getElementById('run').textContent, status: document.getElementById('status').textContent,
          stepTitle: document.getElementById('step').title, help: document.getElementById('open-help').textContent,
          directions: ['editor', 'screen-box', 'trace'].map((id) => getComputedStyle(document.getElementById(id)).direction),
        }));
        h.expectEqual(JSON.stringify([shown.lang, shown.dir]), JSON.stringify([language, direction]), `<html lang dir> in ${language}`);
        h.expectEqual(shown.run, words['page.run'], `Run in ${language}`);
        h.expectEqual(shown.help, words['page.open-help'], `Help in ${language}`);
        h.expectEqual(shown.status, words['status.ready'], `the status said again in ${language}`);
        h.expect(shown.stepTitle.startsWith(words['keys.step']) && shown.stepTitle.endsWith('(F10)'), `Step's title: ${shown.stepTitle}`);
        h.expectEqual(JSON.stringify(shown.directions), '["ltr","ltr","ltr"]', `the program, picture and trace in ${language}`);
      }
      // In Arabic: the exact message as kospeltr writes it, the explanation
      // in Arabic beside it, with its number filled in.
      await h.setProgram(page, 'BG black');
      await h.runToEnd(page);
      await page.waitForFunction(() => document.getElementById('error-explained').textContent !== '', null, { timeout: 15000 });
      const error = await page.evaluate(() => [document.getElementById('error-place').textContent,
        document.getElementById('error-explained').textContent]);
      h.expect(error[0].endsWith("Variable 'black' not found"), `the exact message: ${error[0]}`);
      h.expect(error[1].startsWith('الألوان أرقام من 0 إلى 15') && error[1].includes('0'), `the explanation in Arabic: ${error[1]}`);
      h.expect((await page.locator('#status').textContent()).startsWith('أوقفه خطأ'), 'the status in Arabic');
      // The choice is kept.
      await page.reload();
      await page.waitForFunction(() => window.kospelPlayground !== undefined);
      h.expectEqual(await page.evaluate(() => [document.documentElement.lang, document.getElementById('language').value].join()),
        'ar,ar', 'Arabic after a reload');
      await page.selectOption('#language', 'en');
      h.expectEqual(await page.locator('#run').textContent(), 'Run', 'back in English');
      h.expectEqual(JSON.stringify(page.pageErrors), '[]', 'no errors in the page');
      await page.context().close();
    },
  },
  {
    name: 'languages: the build refuses a catalogue that lacks a key, has one too many, or names other placeholders',
    async run() {
      const { checkCatalogues } = require(path.join(h.WebDir, 'tools', 'bundle_words.js'));
      const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kospel-words-'));
      try {
        const words = (name) => JSON.parse(fs.readFileSync(path.join(h.WebDir, 'words', name), 'utf8'));
        const tables = { explanations: [{ id: 'colour-name', english: 'Colours are numbers from 0 to 15: {name} is {number}.' }] };
        const write = (name, catalogue) => fs.writeFileSync(path.join(dir, name), JSON.stringify(catalogue));
        write('en.json', words('en.json'));
        const fine = Object.assign(words('de.json'), { 'explain.colour-name': 'Farben: {name} ist {number}.' });
        for (const key of Object.keys(fine)) if (key.startsWith('explain.') && key !== 'explain.colour-name') delete fine[key];
        write('de.json', fine);
        h.expectEqual(Object.keys(await checkCatalogues(dir, tables)).join(), 'en,de', 'a whole catalogue passes');
        const faults = [
          ['a key missing', (c) => { delete c['status.running']; }, 'no "status.running"'],
          ['a key too many', (c) => { c['status.flying'] = 'Fliegt.'; }, '"status.flying" is no English key'],
          ['a placeholder renamed', (c) => { c['status.paused-cursor'] = 'Angehalten vor Zeile {zeile}.'; },
            '"status.paused-cursor" has the placeholders {zeile}, English {line}'],
          ['a placeholder lost in an explanation', (c) => { c['explain.colour-name'] = 'Farben sind Zahlen: {name}.'; },
            '"explain.colour-name" has the placeholders {name}, English {name,number}'],
          ['a message that does not parse', (c) => { c['status.finished'] = 'Fertig in {seconds s.'; }, 'does not parse'],
        ];
        for (const [what, spoil, said] of faults) {
          const catalogue = JSON.parse(JSON.stringify(fine));
          spoil(catalogue);
          write('de.json', catalogue);
          let message = '';
          try {
            await checkCatalogues(dir, tables);
          } catch (error) {
            message = error.message;
          }
          h.expect(message.includes(said), `${what}: refused with "${said}", not: ${message || 'accepted'}`);
        }
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'accessibility: no serious or critical axe-core violation at 390, 1024 and 1920, light and dark, in English and Arabic, with an error shown and Help marked at the cursor, and with a lesson checked',
    async run({ browser }) {
      const axe = path.join(h.WebDir, 'node_modules', 'axe-core', 'axe.min.js');
      const serious = (page) => page.evaluate(async () => {
        const found = await window.axe.run(document, { resultTypes: ['violations'] });
        return found.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      });
      const sizes = [[390, 844], [1024, 768], [1920, 1080]];
      const views = [];
      for (const [width, height] of sizes) {
        for (const colorScheme of ['light', 'dark']) views.push({ width, height, colorScheme, language: 'en' });
      }
      views.push({ width: 1024, height: 768, colorScheme: 'dark', language: 'ar' });
      for (const { width, height, colorScheme, language } of views) {
        const page = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width, height }, colorScheme } });
        const where = `${width}, ${colorScheme}, ${language}`;
        await page.selectOption('#language', language);
        await h.setProgram(page, 'FORWARD 10\nCIRCLE 20\nJUMP 5');
        await h.runToEnd(page);
        await page.evaluate(() => window.kospelPlayground.editor.focus());
        await page.keyboard.press('Control+Home');
        await page.waitForFunction(() => document.getElementById('cursor-help').textContent.startsWith('FORWARD'));
        await page.click('#open-help');
        await page.waitForSelector('.help-command.at-cursor', { timeout: 5000 })
          .catch(() => { throw new Error(`no Help entry marked at the cursor (${where})`); });
        await page.addScriptTag({ path: axe });
        h.expectEqual(JSON.stringify(await serious(page)), '[]', `violations with an error and Help (${where})`);
        await page.click('#open-lessons');
        await page.click('#lesson-check');
        await page.waitForFunction(() => !/…/.test(document.getElementById('lesson-verdict').textContent) &&
          document.getElementById('lesson-verdict').textContent !== '', null, { timeout: 30000 });
        h.expectEqual(JSON.stringify(await serious(page)), '[]', `violations with a lesson checked (${where})`);
        await page.context().close();
      }
    },
  },
  {
    name: "the trace's head and its note stand apart, on the screen and in the words read out",
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, 'ASSIGN I 0 { I < 2000 ? ADD I 1 }');
      await h.runToEnd(page);
      await page.waitForFunction(() => document.getElementById('trace-note').textContent !== '');
      const head = await page.evaluate(() => document.querySelector('.trace-head').textContent);
      h.expect(/^Trace the last lines up to step/.test(head), `the head read out: ${JSON.stringify(head)}`);
      const [title, note] = await Promise.all(['#trace-head', '#trace-note'].map((s) => page.locator(s).boundingBox()));
      h.expect(title.x + title.width < note.x || title.y + title.height <= note.y, `apart: ${JSON.stringify([title, note])}`);
      await page.context().close();
    },
  },
  {
    name: 'a module that cannot load says so on the page and in the console',
    async run({ browser }) {
      const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kospel-broken-'));
      try {
        fs.cpSync(h.WebDir, dir, { recursive: true, filter: (f) => !f.includes('node_modules') });
        const worker = path.join(dir, 'dist', 'kospel-worker.js');
        // The WebAssembly inside the script, spoilt.
        fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/base64,AGFzbQ/, 'base64,AAAAAA'));
        const context = await browser.newContext();
        const page = await context.newPage();
        const errors = [];
        page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
        await page.goto('file://' + path.join(dir, 'index.html'));
        await page.waitForFunction(() => window.kospelPlayground !== undefined);
        await h.waitForState(page, 'broken', 10000);
        h.expect(await page.locator('#run').isDisabled(), 'Run is disabled');
        const status = await page.locator('#status').textContent();
        h.expect(/could not be loaded/.test(status), `status: ${status}`);
        h.expect(errors.some((e) => e.includes('kospel')), `console errors: ${errors.join(' / ')}`);
        await context.close();
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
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
      const first = await h.traceText(page);
      h.expect(first.endsWith('\nForward 50\nWaiting for key'), `trace while waiting: ${JSON.stringify(first)}`);
      const drawnFirst = await nonBackgroundPixels(page);
      h.expectEqual(drawnFirst, 51, 'pixels drawn before the first WAIT');
      await page.waitForTimeout(300);
      h.expectEqual(await page.evaluate(() => document.body.dataset.state), 'waiting', 'state without a key');
      await page.locator('#screen').press('x');
      await h.waitForTrace(page, (trace) => trace.split('Waiting for key').length === 3);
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
      await setSpeed(page, 3);
      // The pictures and marks are looked at in the page itself, at every
      // frame of the run: a test that reads the whole canvas out over the
      // wire each time sees only one or two of the steps on a loaded
      // machine (reading it takes longer than the run).
      await page.evaluate(() => {
        window.seenWhileRunning = { counts: [], marks: [] };
        const canvas = document.getElementById('screen');
        const look = () => {
          if (document.body.dataset.state !== 'running') return;
          const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let count = 0;
          for (let i = 0; i < rgba.length; i += 4) if (rgba[i] !== 0 || rgba[i + 1] !== 0 || rgba[i + 2] !== 170) count++;
          window.seenWhileRunning.counts.push(count);
          window.seenWhileRunning.marks.push(window.kospelPlayground.mark('running'));
          requestAnimationFrame(look);
        };
        document.getElementById('run').addEventListener('click', () => requestAnimationFrame(look), { once: true });
      });
      await page.click('#run');
      await h.waitForState(page, 'done');
      const seen = await page.evaluate(() => window.seenWhileRunning);
      const counts = new Set(seen.counts);
      const marked = new Set(seen.marks);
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
      await setSpeed(page, 2);
      await page.click('#run');
      await page.locator('#screen').press('k');
      await h.waitForState(page, 'done');
      const trace = await h.traceText(page);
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
      const before = await h.traceSteps(page);
      await page.waitForTimeout(300);
      const after = await h.traceSteps(page);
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
      const note = await page.locator('#share-note').textContent();
      h.expect(/^(Link copied\.|Select the link and copy it)/.test(note) && note.includes('only on this computer'),
        `what Share says from a file: ${note}`);
      await page.context().close();
      const opened = await h.openPage(browser, link);
      const text = await h.programText(opened);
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
      // The page's program is kospel.kos, the SVG's title.
      const folder = fs.mkdtempSync(path.join(native.workDir, 'named-'));
      const file = path.join(folder, 'kospel.kos');
      fs.writeFileSync(file, source);
      for (const kind of ['svg', 'gif']) {
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-' + kind)]);
        h.expectEqual(download.suggestedFilename(), 'kospel.' + kind, 'file name');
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
    name: 'served over http: an example opened from the list runs, nothing is missing, Share copies the link',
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
        const context = await browser.newContext({ viewport: { width: 1400, height: 1000 },
          permissions: ['clipboard-read', 'clipboard-write'] });
        const missing = [];
        context.on('response', (response) => { if (response.status() >= 400) missing.push(response.url()); });
        const page = await h.openPage(browser, `http://127.0.0.1:${port}/index.html`, { context });
        await page.click('#share');
        await page.waitForFunction(() => document.getElementById('share-note').textContent === 'Link copied.');
        await page.selectOption('#examples', { label: 'flower' });
        const source = await h.programText(page);
        h.expectEqual(source, fs.readFileSync(path.join(RepositoryExamples, 'flower.kos'), 'utf8'), 'example');
        const result = await h.runToEnd(page);
        h.expectEqual(result.trace, native.trace(source).stdout, 'trace');
        h.expectSamePicture(await h.canvasRgb(page), native.picture(source).rgb, 'served');
        // Headless Chromium asks for no icon itself: each page must name one that is there.
        for (const file of ['index.html', 'embed.html']) {
          await page.goto(`http://127.0.0.1:${port}/${file}`);
          const icon = await page.evaluate(async () => {
            const link = document.querySelector('link[rel~="icon"]');
            return link ? (await fetch(link.href)).status : 'none';
          });
          h.expectEqual(icon, 200, `the icon of ${file}`);
        }
        h.expectEqual(missing.join(' '), '', 'addresses not found');
        await page.context().close();
      } finally {
        server.kill();
      }
    },
  },
];

// What the page shows of its run where it stands: the step, a digest of the
// picture and of the turtle drawn above it, the trace, the marked place, the
// variables' rows and the calls, as a learner sees them.
async function shown(page) {
  const state = await page.evaluate(() => {
    const digest = (id) => {
      const canvas = document.getElementById(id);
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let h = 2166136261;
      for (let i = 0; i < data.length; i += 1) h = Math.imul(h ^ data[i], 16777619);
      return h >>> 0;
    };
    const rows = Array.from(document.querySelectorAll('#variables tbody tr'))
      .map((row) => Array.from(row.cells).map((c) => c.textContent).join(' ').trim());
    const calls = Array.from(document.querySelectorAll('#calls li')).map((li) => li.textContent);
    return {
      step: window.kospelPlayground.traceSteps, picture: digest('screen'), turtle: digest('turtle'),
      mark: window.kospelPlayground.mark('running'), rows, calls,
      turtleWords: document.getElementById('turtle-state').textContent,
    };
  });
  state.trace = await h.traceText(page);
  return state;
}

// Waits until the page shows the run paused at a step other than from, with
// what the worker told of it drawn.
async function settledAfter(page, from) {
  await page.waitForFunction((n) => {
    const p = window.kospelPlayground;
    return p.traceSteps !== n && p.view && p.view.step === p.traceSteps && document.body.dataset.state === 'paused';
  }, from);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function stepOnce(page) {
  const from = await h.traceSteps(page);
  await page.getByRole('button', { name: 'Step', exact: true }).click();
  await settledAfter(page, from);
}

// Moves the timeline to a step and waits until the page shows it.
async function moveTimeline(page, step) {
  await page.getByRole('slider', { name: 'Timeline' }).fill(String(step));
  await page.waitForFunction((n) => {
    const p = window.kospelPlayground;
    return p.traceSteps === n && p.view && p.view.step === n && ['paused', 'done'].includes(document.body.dataset.state);
  }, step);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

function expectSameShown(actual, expected, what) {
  for (const key of ['step', 'picture', 'turtle', 'mark', 'turtleWords', 'trace']) {
    h.expectEqual(actual[key], expected[key], `${what}: ${key}`);
  }
  h.expectEqual(JSON.stringify(actual.rows), JSON.stringify(expected.rows), `${what}: the variables`);
  h.expectEqual(JSON.stringify(actual.calls), JSON.stringify(expected.calls), `${what}: the calls`);
}

// The variables' rows as the panel shows them: name, value and what the last step did.
async function variableRows(page) {
  return page.getByRole('table', { name: 'Variables' }).evaluate((table) =>
    Array.from(table.tBodies[0].rows).map((row) => Array.from(row.cells).map((c) => c.textContent).join(' ').trim()));
}

async function callItems(page) {
  return page.getByRole('list', { name: 'Subroutine calls' }).evaluate((list) =>
    Array.from(list.children).map((li) => li.textContent));
}

// The turtle canvas's opacity at a point.
async function turtleAlpha(page, x, y) {
  return page.evaluate(([px, py]) => document.getElementById('turtle').getContext('2d').getImageData(px, py, 1, 1).data[3],
    [x, y]);
}

const DebuggerCases = [
  {
    name: 'the turtle: drawn at its place and heading when paused and on the timeline, in words too, never in a saved PNG',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, 'FORWARD 60 TURN 90 FORWARD 80 TURN 45');
      await page.getByRole('button', { name: 'Step', exact: true }).click();
      await h.waitForState(page, 'paused');
      await page.waitForFunction(() => window.kospelPlayground.view !== null);
      await stepOnce(page);
      // At (320, 300), heading 0: pointing down the screen.
      h.expect(await turtleAlpha(page, 320, 312) > 0 && await turtleAlpha(page, 320, 290) === 0, 'the turtle after FORWARD 60');
      await stepOnce(page);
      await stepOnce(page);
      // At (400, 300), heading 90: pointing right.
      h.expect(await turtleAlpha(page, 412, 300) > 0 && await turtleAlpha(page, 320, 312) === 0, 'the turtle after FORWARD 80');
      h.expect((await page.locator('#turtle-state').textContent()).startsWith('Turtle at x 400, y 300, heading 90, pen down'),
        'the turtle in words');
      const [download] = await Promise.all([page.waitForEvent('download'),
        page.getByRole('button', { name: 'Save PNG' }).click()]);
      h.expectSamePicture(h.decodePng(fs.readFileSync(await download.path())),
        native.picture('FORWARD 60 TURN 90 FORWARD 80').rgb, 'the saved PNG of a paused run');
      await moveTimeline(page, 1);
      h.expect(await turtleAlpha(page, 320, 312) > 0 && await turtleAlpha(page, 412, 300) === 0, 'the turtle gone back');
      // Hidden when asked.
      await page.getByRole('checkbox', { name: 'turtle' }).uncheck();
      h.expectEqual(await turtleAlpha(page, 320, 312), 0, 'no turtle when unchecked');
      await page.context().close();
    },
  },
  {
    name: 'variables and calls: every variable and the open calls at each pause, step, WAIT and the end; ' +
      'what the last step did stands out',
    async run({ browser }) {
      const source = ': SQUARE\n  ASSIGN I 0\n  { I < 2 ? FORWARD 50 TURN 90 ADD I 1 }\n;\n' +
        'ASSIGN SIDE 5\nSQUARE\nWAIT\nADD SIDE 3';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      await page.getByRole('button', { name: 'Step', exact: true }).click();
      await h.waitForState(page, 'paused');
      await page.waitForFunction(() => window.kospelPlayground.view !== null);
      h.expectEqual(JSON.stringify(await variableRows(page)), JSON.stringify(['No variables yet']), 'before the first step');
      h.expectEqual(JSON.stringify(await callItems(page)), JSON.stringify(['No subroutine running']), 'calls before');
      const expected = [
        [['SIDE 5 new'], ['No subroutine running']],
        [['SIDE 5'], ['SQUARE, called on line 6']],
        [['SIDE 5', 'I 0 new'], ['SQUARE, called on line 6']],
        [['SIDE 5', 'I 0'], ['SQUARE, called on line 6']],   // the loop's header
        [['SIDE 5', 'I 0'], ['SQUARE, called on line 6']],   // FORWARD
        [['SIDE 5', 'I 0'], ['SQUARE, called on line 6']],   // TURN
        [['SIDE 5', 'I 1 changed'], ['SQUARE, called on line 6']],
      ];
      for (const [i, [rows, calls]] of expected.entries()) {
        await stepOnce(page);
        h.expectEqual(JSON.stringify(await variableRows(page)), JSON.stringify(rows), `the variables after step ${i + 1}`);
        h.expectEqual(JSON.stringify(await callItems(page)), JSON.stringify(calls), `the calls after step ${i + 1}`);
      }
      const changed = await page.getByRole('table', { name: 'Variables' }).locator('tr.changed').allTextContents();
      h.expectEqual(JSON.stringify(changed), JSON.stringify(['I1changed']), 'the row that stands out');
      // At the WAIT, out of the subroutine; at the end, the last step's change.
      await page.getByRole('button', { name: 'Resume' }).click();
      await h.waitForState(page, 'waiting');
      await page.waitForFunction(() => window.kospelPlayground.view.calls.length === 0);
      h.expectEqual(JSON.stringify(await variableRows(page)), JSON.stringify(['SIDE 5', 'I 2']), 'the variables at the WAIT');
      h.expectEqual(JSON.stringify(await callItems(page)), JSON.stringify(['No subroutine running']), 'the calls at the WAIT');
      await page.locator('#screen').press('x');
      await h.waitForState(page, 'done');
      await page.waitForFunction(() => window.kospelPlayground.view.ended);
      h.expectEqual(JSON.stringify(await variableRows(page)), JSON.stringify(['SIDE 8 changed', 'I 2']), 'at the end');
      h.expect((await page.locator('#turtle-state').textContent()).startsWith('Turtle at x 370, y 290, heading 180, pen down'),
        `the turtle in words: ${await page.locator('#turtle-state').textContent()}`);
      await page.context().close();
    },
  },
  {
    name: 'back in time: the timeline and Back show a finished run at any step as it was then ' +
      '(picture, turtle, variables, calls, trace, marked place); Step goes on from there',
    async run({ browser, native }) {
      // RAND's numbers are the run's own: the steps gone back to show them again.
      const source = ': LEG RAND R 90 TURN R FORWARD 40 ;\nASSIGN R 0 ASSIGN I 0\n{ I < 3 ?\n  LEG\n  ADD I 1\n}\nCIRCLE 30';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      const seen = [];
      await page.getByRole('button', { name: 'Step', exact: true }).click();
      await h.waitForState(page, 'paused');
      await page.waitForFunction(() => window.kospelPlayground.view !== null);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      seen.push(await shown(page));
      while (true) {
        const from = await h.traceSteps(page);
        await page.getByRole('button', { name: 'Step', exact: true }).click();
        await page.waitForFunction((n) => {
          const p = window.kospelPlayground;
          const state = document.body.dataset.state;
          return state === 'done' || (p.traceSteps !== n && p.view && p.view.step === p.traceSteps && state === 'paused');
        }, from);
        if (await page.evaluate(() => document.body.dataset.state) === 'done') {
          await page.waitForFunction(() => window.kospelPlayground.view.ended);
          break;
        }
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        seen.push(await shown(page));
      }
      h.expect(seen.length > 20, `steps seen: ${seen.length}`);
      const timeline = page.getByRole('slider', { name: 'Timeline' });
      h.expect(await timeline.isEnabled(), 'the timeline of a finished run');
      const end = Number(await timeline.getAttribute('max'));
      h.expectEqual(await timeline.getAttribute('aria-valuetext'), `step ${end} of ${end}`, 'the timeline in words');
      const finished = await h.traceText(page);
      // Any step, in any order, is as it was when the run was there; the
      // last is the end, where nothing is marked any more.
      const last = seen.length - 1;
      for (const i of [3, last, 0, 12, 7, last - 1]) {
        await moveTimeline(page, seen[i].step);
        const there = await shown(page);
        if (i === last) {
          h.expectEqual(there.mark, '', 'the mark at the end');
          there.mark = seen[i].mark;
        }
        expectSameShown(there, seen[i], `the timeline at step ${seen[i].step}`);
        h.expectEqual(await page.evaluate(() => document.body.dataset.state), i === last ? 'done' : 'paused',
          'the state there');
      }
      // Back: the step before that made an event, again and again.
      await moveTimeline(page, seen[seen.length - 1].step);
      for (let i = seen.length - 2; i >= seen.length - 6; i--) {
        const from = await h.traceSteps(page);
        await page.getByRole('button', { name: 'Back' }).click();
        await settledAfter(page, from);
        expectSameShown(await shown(page), seen[i], `Back to step ${seen[i].step}`);
      }
      // Step goes on from a step gone back to, as the run went then.
      const at = seen.length - 6;
      await stepOnce(page);
      expectSameShown(await shown(page), seen[at + 1], 'a Step after going back');
      // On to the end again: the same end.
      await page.getByRole('button', { name: 'Resume' }).click();
      await h.waitForState(page, 'done');
      h.expectEqual(await h.traceText(page), finished, 'the trace at the end, reached again');
      h.expectEqual(await page.locator('#status').textContent(), await page.evaluate(() =>
        `Finished: the program ran to its end in ${(window.kospelPlayground.result.elapsedMs / 1000).toFixed(2)} s.`),
      'the end in words');
      // RAND aside, the trace is kospeltr's.
      const counted = native.trace(source.replace('RAND R 90', 'ASSIGN R 45'));
      h.expectEqual(finished.replace(/\nSet 'R' to rand num +\d+ using limit 90/g, "\nAssigned 'R' 45")
        .replace(/\nTurn \d+/g, '\nTurn 45').split('\n').length, counted.stdout.split('\n').length, 'the trace\'s lines');
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await page.context().close();
    },
  },
  {
    name: 'back in time: an endless run stopped stays on its timeline; the trace at a step is kospeltr\'s up to there',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, EndlessLoop);
      await page.getByRole('button', { name: 'Run', exact: true }).click();
      await page.waitForTimeout(400);
      await page.getByRole('button', { name: 'Stop' }).click();
      await h.waitForState(page, 'stopped');
      const timeline = page.getByRole('slider', { name: 'Timeline' });
      await page.waitForFunction(() => !document.getElementById('timeline').disabled);
      const end = Number(await timeline.getAttribute('max'));
      h.expect(end > 100000, `steps reached before Stop: ${end}`);
      const drawnAtEnd = await nonBackgroundPixels(page);
      await moveTimeline(page, 9);
      // Each step of the loop makes one line: kospeltr's first ten, stopped
      // after a while, are those of nine steps.
      const endless = spawnSync(path.join(native.binDir, 'kospeltr'), [native.programFile(EndlessLoop)],
        { timeout: 500, maxBuffer: 1 << 26 });
      const nine = endless.stdout.toString('utf8').split('\n').slice(0, 11).join('\n');
      h.expectEqual(await h.traceText(page), nine, 'the trace after nine steps');
      h.expectSamePicture(await h.canvasRgb(page), native.picture('FORWARD 5 TURN 7 FORWARD 5 TURN 7').rgb,
        'the picture after nine steps');
      h.expect(drawnAtEnd > await nonBackgroundPixels(page), 'the picture when stopped had more');
      await moveTimeline(page, end);
      h.expectEqual(await nonBackgroundPixels(page), drawnAtEnd, 'the picture at the step stopped at');
      await page.context().close();
    },
  },
  {
    name: 'breakpoints: a click in the gutter or F9 pauses the run before the line, each time it comes to it; ' +
      'To cursor runs to the cursor\'s line',
    async run({ browser, native }) {
      const source = 'ASSIGN I 0\n{ I < 3 ?\n  FORWARD 10\n  ADD I 1\n}\nTURN 90';
      const page = await h.openPage(browser);
      await h.setProgram(page, source);
      // The gutter beside line 3.
      const line3 = await page.locator('.cm-line').nth(2).boundingBox();
      const gutter = await page.locator('.cm-breakpoint-gutter').boundingBox();
      await page.mouse.click(gutter.x + gutter.width / 2, line3.y + line3.height / 2);
      h.expectEqual(await page.getByTitle(/^Breakpoint/).count(), 1, 'a breakpoint shown');
      const status = page.locator('#status');
      await page.getByRole('button', { name: 'Run', exact: true }).click();
      await h.waitForState(page, 'paused');
      h.expect((await status.textContent()).startsWith('Paused at the breakpoint before line 3'), await status.textContent());
      h.expect((await h.traceText(page)).endsWith('\nAssigned \'I\' 0\nStart of while loop'), 'stopped before FORWARD');
      // Once a turn of the loop.
      await page.getByRole('button', { name: 'Resume' }).click();
      await h.waitForTrace(page, (t) => t.endsWith('giving 1\nEnd of while loop\nStart of while loop'));
      await h.waitForState(page, 'paused');
      // Taken away: the run goes to its end, as kospeltr's.
      await page.getByTitle(/^Breakpoint/).click();
      h.expectEqual(await page.getByTitle(/^Breakpoint/).count(), 0, 'the breakpoint taken away');
      await page.getByRole('button', { name: 'Resume' }).click();
      await h.waitForState(page, 'done');
      h.expectEqual(await h.traceText(page), native.trace(source).stdout, 'the trace');
      // F9 on the cursor's line.
      await page.locator('.cm-line').nth(5).click();
      await page.keyboard.press('F9');
      h.expectEqual(await page.getByTitle(/^Breakpoint/).count(), 1, 'a breakpoint by F9');
      await page.getByRole('button', { name: 'Run', exact: true }).click();
      await h.waitForState(page, 'paused');
      h.expect((await status.textContent()).startsWith('Paused at the breakpoint before line 6'), await status.textContent());
      h.expect((await h.traceText(page)).endsWith('giving 3\nEnd of while loop\nStart of while loop'), 'before TURN');
      await page.getByRole('button', { name: 'Stop' }).click();
      await page.locator('.cm-line').nth(5).click();
      await page.keyboard.press('F9');
      h.expectEqual(await page.getByTitle(/^Breakpoint/).count(), 0, 'taken away by F9');
      // To cursor: a new run to the cursor's line, then on to it again.
      await page.locator('.cm-line').nth(3).click();
      await page.getByRole('button', { name: 'To cursor' }).click();
      await h.waitForState(page, 'paused');
      h.expect((await status.textContent()).startsWith('Paused at the cursor, before line 4'), await status.textContent());
      h.expect((await h.traceText(page)).endsWith('\nStart of while loop\nForward 10'), 'stopped before ADD');
      await page.getByRole('button', { name: 'To cursor' }).click();
      await h.waitForTrace(page, (t) => t.endsWith('giving 1\nEnd of while loop\nStart of while loop\nForward 10'));
      await h.waitForState(page, 'paused');
      await page.getByRole('button', { name: 'Resume' }).click();
      await h.waitForState(page, 'done');
      h.expectEqual(await h.traceText(page), native.trace(source).stdout, 'the trace after To cursor');
      await page.context().close();
    },
  },
  {
    name: 'Save SVG and Save GIF save the run on the screen: its own RAND numbers, the step shown; progress, Cancel, a limit',
    async run({ browser, native }) {
      const page = await h.openPage(browser);
      const save = async (kind) => {
        const [download] = await Promise.all([page.waitForEvent('download'),
          page.getByRole('button', { name: 'Save ' + kind.toUpperCase() }).click()]);
        return fs.readFileSync(await download.path());
      };
      // The page's program is kospel.kos, the SVG's title: so is the native one.
      const nativeFile = (source, kind) => {
        const file = path.join(fs.mkdtempSync(path.join(native.workDir, 'named-')), 'kospel.kos');
        fs.writeFileSync(file, source);
        const out = file.replace(/\.kos$/, '.' + kind);
        const r = spawnSync(path.join(native.binDir, 'kospel' + kind), [file, out], { timeout: 20000 });
        h.expectEqual(r.status, 0, `kospel${kind}'s exit status`);
        return fs.readFileSync(out);
      };
      // RAND's numbers of the run shown: the same program with them written in draws the same.
      const source = 'ASSIGN X 0 ASSIGN Y 0\nRAND X 600 RAND Y 400\nGOTO X Y FG 12 CIRCLE 30 WAIT\nRAND X 600 GOTO X 20';
      await h.setProgram(page, source);
      await page.getByRole('button', { name: 'Run', exact: true }).click();
      await h.waitForState(page, 'waiting');
      await page.locator('#screen').press('x');
      await h.waitForState(page, 'done');
      const numbers = (await h.traceText(page)).match(/rand num +(-?\d+)/g).map((m) => m.split(/ +/).pop());
      h.expectEqual(numbers.length, 3, 'the numbers RAND gave');
      const written = `ASSIGN X 0 ASSIGN Y 0\nASSIGN X ${numbers[0]} ASSIGN Y ${numbers[1]}\nGOTO X Y FG 12 CIRCLE 30 WAIT\n` +
        `ASSIGN X ${numbers[2]} GOTO X 20`;
      for (const kind of ['svg', 'gif']) {
        h.expect((await save(kind)).equals(nativeFile(written, kind)), `the ${kind} of the run shown`);
      }
      // The step shown: paused after three commands, and on the timeline after one.
      const straight = 'FORWARD 50 TURN 90 FORWARD 50 TURN 90 FORWARD 50 CIRCLE 20';
      await h.setProgram(page, straight);
      await page.getByRole('button', { name: 'Step', exact: true }).click();
      await h.waitForState(page, 'paused');
      for (let i = 0; i < 3; i++) await stepOnce(page);
      h.expect((await save('svg')).equals(nativeFile('FORWARD 50 TURN 90 FORWARD 50', 'svg')), 'the svg of step 3');
      await moveTimeline(page, 1);
      h.expect((await save('gif')).equals(nativeFile('FORWARD 50', 'gif')), 'the gif of step 1');
      // A program not run: to its end, or told when it has not ended within the limit.
      await page.getByRole('button', { name: 'Stop' }).click();
      page.once('dialog', (dialog) => dialog.accept());
      await page.selectOption('#examples', { label: 'first' });
      await h.setProgram(page, 'ASSIGN X 0 { 1 = 1 ? ADD X 1 }');
      await page.getByRole('button', { name: 'Save GIF' }).click();
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('No GIF'), null,
        { timeout: 60000 });
      h.expectEqual(await page.locator('#status').textContent(), 'No GIF: the program had not ended after 10,000,000 ' +
        'steps. Run it, then Pause or Stop it where the picture is to be saved, and save it then.', 'the limit');
      // How far it has come, and Cancel.
      await h.setProgram(page, EndlessLoop);
      await page.getByRole('button', { name: 'Save SVG' }).click();
      await page.waitForFunction(() => /^Saving the SVG: [\d,]+ steps so far/.test(document.getElementById('saving-words').textContent));
      h.expect(await page.getByRole('button', { name: 'Save SVG' }).isDisabled(), 'Save SVG while saving');
      await page.getByRole('button', { name: 'Cancel' }).click();
      h.expectEqual(await page.locator('#status').textContent(), 'Saving the SVG was cancelled.', 'cancelled');
      h.expect(await page.locator('#saving').isHidden(), 'the progress hidden');
      h.expect(await page.getByRole('button', { name: 'Save SVG' }).isEnabled(), 'Save SVG after Cancel');
      h.expectEqual(page.pageErrors.join('\n'), '', 'errors on the page');
      await page.context().close();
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
  const only = process.argv[3] || '';
  const cases = [
    ...PictureCases.map(([name, source]) => pictureCase(name, source)),
    ...ErrorCases.map((c) => errorCase(...c)),
    ...HelpCases.map((c) => helpCase(...c)),
    ...ExplanationCases.map((c) => explanationCase(...c)),
    ...OtherCases,
    ...DebuggerCases,
    ...GuideCases,
  ].filter((c) => c.name.includes(only));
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
