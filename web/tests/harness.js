// What the browser tests stand on: the native programs run on the same
// program (kospeltr for the trace, kospelpng for the picture), the browser,
// the page and its canvas, and a small runner that reports every case and
// closes with "N passed, N failed".
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { PNG } = require('pngjs');
const { chromium } = require('playwright-core');

const Width = 640;
const Height = 480;
const WebDir = path.resolve(__dirname, '..');
const OutDir = path.join(WebDir, 'build', 'test-output');

// --- The native programs -------------------------------------------------

class Native {
  constructor(binDir) {
    this.binDir = path.resolve(binDir);
    for (const name of ['kospeltr', 'kospelpng']) {
      if (!fs.existsSync(path.join(this.binDir, name))) throw new Error(`no ${name} in ${this.binDir}`);
    }
    this.workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kospel-web-'));
    this.count = 0;
  }

  // The tables the native programs are built from, as kospel_tables prints
  // them: what the page's bundled tables must agree with.
  tables() {
    const r = spawnSync(path.join(this.binDir, 'kospel_tables'), [], { timeout: 20000 });
    if (r.status !== 0) throw new Error(`kospel_tables failed: ${r.stderr}`);
    return JSON.parse(r.stdout.toString('utf8'));
  }

  programFile(source) {
    const file = path.join(this.workDir, `p${++this.count}.kos`);
    fs.writeFileSync(file, typeof source === 'string' ? Buffer.from(source, 'utf8') : source);
    return file;
  }

  // kospeltr's stdout, stderr and exit status; stdin holds the keys.
  trace(source, stdin = '') {
    const r = spawnSync(path.join(this.binDir, 'kospeltr'), [this.programFile(source)],
      { input: stdin, timeout: 20000 });
    return { stdout: r.stdout.toString('utf8'), stderr: r.stderr.toString('utf8'), status: r.status };
  }

  // kospelpng's picture as RGB bytes, with its stderr and exit status.
  picture(source) {
    const file = this.programFile(source);
    const image = file.replace(/\.kos$/, '.png');
    const r = spawnSync(path.join(this.binDir, 'kospelpng'), [file, image], { timeout: 20000 });
    const result = { stderr: r.stderr.toString('utf8'), status: r.status, rgb: null };
    if (r.status === 0) result.rgb = decodePng(fs.readFileSync(image));
    return result;
  }

  // kospeldiff's verdict on the answer against the reference, with its
  // options: the result (pass or fail), the reasons (after "fail: ") and,
  // asked with withPicture, its picture of differences as RGB (with its
  // height: the legend is below the picture).
  diff(reference, answer, options = [], withPicture = false) {
    const referenceFile = this.programFile(reference);
    const answerFile = this.programFile(answer);
    const image = answerFile.replace(/\.kos$/, '-diff.png');
    const args = [...options, ...(withPicture ? ['--diff', image] : []), referenceFile, answerFile];
    const r = spawnSync(path.join(this.binDir, 'kospeldiff'), args, { timeout: 60000 });
    const line = r.stdout.toString('utf8').split('\n')[0];
    const said = line.startsWith(answerFile + ': ') ? line.slice(answerFile.length + 2) : line;
    const result = {
      status: r.status, stderr: r.stderr.toString('utf8'),
      result: said === 'pass' ? 'pass' : said.startsWith('fail: ') ? 'fail' : said,
      reasons: said.startsWith('fail: ') ? said.slice('fail: '.length) : '',
      picture: null,
    };
    if (withPicture && fs.existsSync(image)) {
      const png = PNG.sync.read(fs.readFileSync(image));
      result.picture = { width: png.width, height: png.height, rgb: rgbOf(png) };
    }
    return result;
  }

  cleanUp() {
    fs.rmSync(this.workDir, { recursive: true, force: true });
  }
}

function rgbOf(png) {
  const rgb = new Uint8Array(png.width * png.height * 3);
  for (let i = 0, o = 0; i < png.width * png.height; i++, o += 3) {
    rgb[o] = png.data[4 * i];
    rgb[o + 1] = png.data[4 * i + 1];
    rgb[o + 2] = png.data[4 * i + 2];
  }
  return rgb;
}

function decodePng(bytes) {
  const png = PNG.sync.read(bytes);
  if (png.width !== Width || png.height !== Height) throw new Error(`image is ${png.width}x${png.height}`);
  return rgbOf(png);
}

function encodePng(rgb, width = Width, height = Height) {
  const png = new PNG({ width, height });
  for (let i = 0; i < width * height; i++) {
    png.data[4 * i] = rgb[3 * i];
    png.data[4 * i + 1] = rgb[3 * i + 1];
    png.data[4 * i + 2] = rgb[3 * i + 2];
    png.data[4 * i + 3] = 255;
  }
  return PNG.sync.write(png);
}

// Fails unless the two pictures are the same; on a failure writes both and
// a picture of the differing pixels, and names the first of them.
function expectSamePicture(actual, expected, name, width = Width, height = Height) {
  if (actual.length !== expected.length) throw new Error(`the pictures have ${actual.length} and ${expected.length} bytes`);
  let differing = 0;
  let first = -1;
  const diff = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; i++) {
    const o = 3 * i;
    const same = actual[o] === expected[o] && actual[o + 1] === expected[o + 1] && actual[o + 2] === expected[o + 2];
    if (!same) {
      differing++;
      if (first < 0) first = i;
      diff[o] = 255;
    } else {
      diff[o] = diff[o + 1] = diff[o + 2] = expected[o] >> 2;
    }
  }
  if (differing === 0) return;
  fs.mkdirSync(OutDir, { recursive: true });
  const base = path.join(OutDir, name.replace(/[^A-Za-z0-9]+/g, '_'));
  fs.writeFileSync(`${base}-actual.png`, encodePng(actual, width, height));
  fs.writeFileSync(`${base}-expected.png`, encodePng(expected, width, height));
  fs.writeFileSync(`${base}-diff.png`, encodePng(diff, width, height));
  const x = first % width;
  const y = Math.floor(first / width);
  const at = 3 * first;
  throw new Error(`${differing} pixels differ, the first at (${x}, ${y}): page ` +
    `${actual.slice(at, at + 3).join(',')}, the native program ${expected.slice(at, at + 3).join(',')}; see ${base}-*.png`);
}

function expectEqual(actual, expected, what) {
  if (actual === expected) return;
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (typeof actual === 'string' && typeof expected === 'string') {
    let i = 0;
    while (i < actual.length && actual[i] === expected[i]) i++;
    throw new Error(`${what} differs at character ${i}: page ${JSON.stringify(actual.slice(i, i + 60))}, ` +
      `expected ${JSON.stringify(expected.slice(i, i + 60))}`);
  }
  throw new Error(`${what}: page ${a}, expected ${e}`);
}

function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// --- The browser and the page ---------------------------------------------

async function launchBrowser() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath, headless: true, args });
}

const FileUrl = 'file://' + path.join(WebDir, 'index.html');

// A page of the playground, with the page's own errors collected.
async function openPage(browser, url = FileUrl, options = {}) {
  const context = options.context || await browser.newContext(Object.assign(
    { viewport: { width: 1400, height: 1000 }, acceptDownloads: true }, options.contextOptions || {}));
  const page = await context.newPage();
  page.pageErrors = [];
  page.on('pageerror', (error) => page.pageErrors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.kospelPlayground !== undefined);
  return page;
}

async function setProgram(page, source) {
  await page.evaluate((text) => window.kospelPlayground.setText(text), source);
}

// The program in the editor.
async function programText(page) {
  return page.evaluate(() => window.kospelPlayground.text);
}

async function waitForState(page, states, timeout = 15000) {
  const wanted = Array.isArray(states) ? states : [states];
  await page.waitForFunction((w) => w.includes(document.body.dataset.state), wanted, { timeout });
}

// Runs the editor's program to its end and returns what the page shows.
async function runToEnd(page, timeout = 15000) {
  await page.click('#run');
  await waitForState(page, 'done', timeout);
  return pageResult(page);
}

async function pageResult(page) {
  return page.evaluate(async () => {
    const p = window.kospelPlayground;
    const r = p.result;
    return {
      trace: await p.traceText(),
      stderr: p.stderr,
      status: r && r.status,
      message: r && r.message,
      sameLoadedText: r && r.sameLoadedText,
      errorMark: p.mark('error'),
      errorPlace: document.getElementById('error-box').classList.contains('shown')
        ? document.getElementById('error-place').textContent : '',
      errorHelp: document.getElementById('error-help').textContent,
      statusLine: document.getElementById('status').textContent,
    };
  });
}

// The trace up to the step the page shows, which the page has its worker
// replay when asked.
async function traceText(page) {
  return page.evaluate(() => window.kospelPlayground.traceText());
}

// Waits until the trace satisfies test(trace), asking for it again and again.
async function waitForTrace(page, test, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const trace = await traceText(page);
    if (test(trace)) return trace;
    if (Date.now() > until) throw new Error(`the trace never came to what was waited for: ${JSON.stringify(trace.slice(-200))}`);
    await page.waitForTimeout(20);
  }
}

// How far the page's run has gone: the step it shows, up to which its trace
// can be had.
async function traceSteps(page) {
  return page.evaluate(() => window.kospelPlayground.traceSteps);
}

// The screen canvas as RGB bytes.
async function canvasRgb(page, id = 'screen') {
  const data = await page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(canvas.width * canvas.height * 3);
    for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
      rgb[o] = rgba[i];
      rgb[o + 1] = rgba[i + 1];
      rgb[o + 2] = rgba[i + 2];
    }
    let binary = '';
    for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(binary);
  }, id);
  return new Uint8Array(Buffer.from(data, 'base64'));
}

// --- The runner -------------------------------------------------------------

async function runCases(cases, context) {
  let passed = 0;
  let failed = 0;
  for (const { name, run } of cases) {
    const started = Date.now();
    try {
      await run(context);
      passed++;
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}: ${error && error.message ? error.message : error}`);
    }
  }
  return { passed, failed };
}

module.exports = {
  Width, Height, WebDir, FileUrl, Native, decodePng, expectSamePicture, expectEqual, expect,
  launchBrowser, openPage, setProgram, programText, waitForState, runToEnd, pageResult, canvasRgb, runCases,
  traceText, waitForTrace, traceSteps,
};
