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
    name: 'typing: the 25 commands are coloured in any case, comments are not, names by what they are',
    async run({ browser }) {
      const page = await h.openPage(browser);
      await h.setProgram(page, '');
      await page.locator('.cm-content').focus();
      const commands = await page.evaluate(() => KospelTables.commands.map((c) => c.name));
      h.expectEqual(commands.length, 25, 'commands in the tables');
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
      const complete = async (typed) => {
        await page.keyboard.type(typed);
        await page.waitForSelector('.cm-tooltip-autocomplete [aria-selected="true"]');
        await page.waitForTimeout(150);
        await page.keyboard.press('Enter');
      };
      await complete('FORW');
      await complete(' LEN');
      await complete(' SQU');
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
    name: 'Ctrl+Enter runs and leaves the focus in the editor; an error far to the right is scrolled into view',
    async run({ browser }) {
      const page = await h.openPage(browser, h.FileUrl, { contextOptions: { viewport: { width: 1024, height: 768 } } });
      await h.setProgram(page, 'FORWARD 1 ' + 'TURN 1 '.repeat(42) + 'JUMP');
      await page.locator('.cm-content').click();
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('Control+Enter');
      await h.waitForState(page, 'done');
      h.expect(await page.evaluate(() => !!document.activeElement.closest('.cm-editor')), 'focus in the editor');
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
      h.expect((await page.evaluate(() => window.kospelPlayground.trace)).endsWith('\nWait ended\nTurn 90\nForward 50'),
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
      const lines = () => page.evaluate(() => window.kospelPlayground.trace.split('\n').slice(1));
      // The first Step starts the run, paused before its first command.
      await page.click('#step');
      await h.waitForState(page, 'paused');
      h.expectEqual((await lines()).join('|'), 'CLS', 'trace after the first Step');
      await page.click('#step');
      await page.waitForFunction(() => window.kospelPlayground.trace.endsWith('Forward 10'));
      await h.waitForState(page, 'paused');
      h.expectEqual((await lines()).join('|'), 'CLS|Forward 10', 'trace after one Step');
      await page.click('#step');
      await page.waitForFunction(() => window.kospelPlayground.trace.endsWith('Turn 90'));
      await h.waitForState(page, 'paused');
      h.expectEqual((await lines()).join('|'), 'CLS|Forward 10|Turn 90', 'trace after two Steps');
      await page.waitForFunction(() => window.kospelPlayground.mark('running') === 'TURN 90');
      h.expect(await page.locator('#resume').isVisible(), 'Resume is offered');
      await page.getByRole('button', { name: 'Resume' }).click();
      await h.waitForState(page, 'done');
      h.expectEqual(await page.evaluate(() => window.kospelPlayground.trace), native.trace(source).stdout, 'trace');
      // Pause stops an endless run where it is; Stop ends it.
      await h.setProgram(page, 'ASSIGN I 0 { 1 = 1 ? ADD I 1 }');
      await page.getByRole('button', { name: 'Run' }).click();
      await page.waitForTimeout(200);
      await page.getByRole('button', { name: 'Pause' }).click();
      await h.waitForState(page, 'paused');
      const held = await page.evaluate(() => window.kospelPlayground.traceReceived);
      await page.waitForTimeout(300);
      h.expectEqual(await page.evaluate(() => window.kospelPlayground.traceReceived), held, 'trace while paused');
      await page.getByRole('button', { name: 'Step' }).click();
      await page.waitForFunction((n) => window.kospelPlayground.traceReceived > n, held);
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
      await setSpeed(page, 3);
      await page.click('#run');
      const counts = new Set();
      const marked = new Set();
      while (await page.evaluate(() => document.body.dataset.state) === 'running') {
        counts.add(await nonBackgroundPixels(page));
        marked.add(await page.evaluate(() => window.kospelPlayground.mark('running')));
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
      await setSpeed(page, 2);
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
        const source = await h.programText(page);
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
