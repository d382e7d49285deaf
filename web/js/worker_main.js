// The worker that runs the interpreter: it takes a program from the page,
// runs it in the compiled module and sends back frames, trace text, the
// waits for keys and the end of the run; or checks a program without
// running it. One worker runs one program; the page ends a run early by
// terminating the worker. Places are sent as byte offsets in the program as
// the page gave it, which the loader records for every loaded character.
//
// The module never waits: the run stops after the steps it is given, at a
// WAIT or at its end, and this script drives it from the worker's event
// loop, so that the page's messages (a change of speed, Pause, Step, a key)
// arrive between the slices of the run.
/* global createKospelModule */
'use strict';

// How the module's kospel_resume says the run stopped.
const Stopped = { finished: 0, waiting: 1, stepsSpent: 2, failed: 3 };

// At full speed the run goes on for a slice of this long before a frame is
// shown and the page's messages are let in: about one display refresh.
const SliceMs = 14;
// Steps between two readings of the clock within a slice.
const StepsAtATime = 20000;
// A step of a slow or paused run goes on to the next event, but gives the
// page a turn after so many steps, should no event come.
const StepsForAnEvent = 100000;

let keysPressed = 0;   // keys pressed on the page and not taken yet
let paused = false;    // the page has paused the run: each event waits for Step or Resume
let steps = 0;         // Steps asked for while paused and not taken yet
let delay = 0;         // the page's pause after each event, in ms
let loadedModule = null;
let active = null;     // the run in progress: { module, at, size, started, waiting, timer }
const yieldChannel = new MessageChannel();
let yieldWaiting = null;
yieldChannel.port1.onmessage = () => {
  const next = yieldWaiting;
  yieldWaiting = null;
  if (next) next();
};

// The byte offsets in the program of the loaded range [start, end): from
// the first character's first byte to the byte after the last character's
// (the page widens it to whole characters). An empty range stands for the
// place an error of the loading points at (a comment, the end of the room).
function originRange(start, end) {
  if (!loadedModule || start < 0) return null;
  const from = loadedModule._kospel_source_offset(start);
  if (from < 0) return null;
  if (end <= start) return [from, from + 1];
  const last = loadedModule._kospel_source_offset(end - 1);
  return last < 0 ? [from, from + 1] : [from, last + 1];
}

// Called by the module (page_bridge.cpp).
self.page_present = (pixels, palette, x, y, heading, penDown, start, end) => {
  self.postMessage({
    type: 'frame', pixels, palette,
    turtle: { x, y, heading, penDown },
    mark: { range: originRange(start, end) },
  }, [pixels.buffer, palette.buffer]);
};

// The trace's bytes are moved to the page as they are; the page decodes
// only what it shows.
self.page_trace = (bytes) => {
  self.postMessage({ type: 'trace', bytes }, [bytes.buffer]);
};

const moduleReady = createKospelModule({
  print: (text) => console.log(text),
  printErr: (text) => self.postMessage({ type: 'stderr', text: text + '\n' }),
});

// The program's bytes are the only thing allocated, before the run.
function copyIn(module, source) {
  const at = module._malloc(source.length || 1);
  if (at === 0) throw new Error('no room for a program of ' + source.length + ' bytes');
  module.HEAPU8.set(source, at);
  return at;
}

// Where the latest run or check stopped: the token being read, to its end
// (a token too long is read only in part), or the place a load error names.
function errorRange(module, status) {
  if (status === 0) return null;
  const text = module._kospel_loaded_text();
  const length = module._kospel_loaded_length();
  const start = module._kospel_error_start();
  let end = module._kospel_error_end();
  const white = (c) => c === 0x20 || (c >= 0x09 && c <= 0x0d);
  if (end > start && end <= length && !white(module.HEAPU8[text + end - 1])) {
    while (end < length && !white(module.HEAPU8[text + end])) end++;
  }
  return originRange(start, end);
}

// Whether every loaded character stands in the program where the loader
// says it came from (a LF may come from a CR LF).
function originsAgree(module, source) {
  const length = module._kospel_loaded_length();
  const text = module._kospel_loaded_text();
  for (let i = 0; i < length; i++) {
    const c = module.HEAPU8[text + i];
    const o = source[module._kospel_source_offset(i)];
    if (c !== o && !(c === 0x0a && o === 0x0d)) return false;
  }
  return true;
}

// A turn of the event loop without the clamping of timers: a message to
// ourselves comes back at once.
function soon(next) {
  yieldWaiting = next;
  yieldChannel.port2.postMessage(0);
}

// Runs on until the next event has been made, the run stops, or enough
// steps have gone by without one.
function resumeToEvent(module) {
  const before = module._kospel_events();
  let stop = Stopped.stepsSpent;
  for (let n = 0; n < StepsForAnEvent && stop === Stopped.stepsSpent; n++) {
    stop = module._kospel_resume(1);
    if (module._kospel_events() !== before) break;
  }
  return stop;
}

// One turn of the run: at full speed a slice of steps, otherwise one
// event's worth; then a frame, and what comes next.
function turn() {
  const run = active;
  if (!run) return;
  run.timer = null;
  const module = run.module;
  let stop;
  if (paused) {
    if (steps === 0) {
      self.postMessage({ type: 'paused', paused: true });
      return;  // a Step or a Resume turns the run on
    }
    steps -= 1;
    stop = resumeToEvent(module);
  } else if (delay > 0) {
    stop = resumeToEvent(module);
  } else {
    const until = performance.now() + SliceMs;
    do {
      stop = module._kospel_resume(StepsAtATime);
    } while (stop === Stopped.stepsSpent && performance.now() < until);
  }
  if (stop === Stopped.finished || stop === Stopped.failed) {
    finish(run);
    return;
  }
  module._kospel_present(0);
  if (stop === Stopped.waiting) {
    waitForKey(run);
    return;
  }
  if (paused) {
    soon(turn);
  } else if (delay > 0) {
    run.timer = setTimeout(turn, delay);
  } else {
    soon(turn);
  }
}

// A WAIT: a key pressed earlier is taken at once; otherwise the page is
// told, and the next key goes on.
function waitForKey(run) {
  if (keysPressed > 0) {
    keysPressed -= 1;
    soon(turn);
    return;
  }
  run.waiting = true;
  self.postMessage({ type: 'waiting', waiting: true });
}

function keyPressed() {
  const run = active;
  if (run && run.waiting) {
    run.waiting = false;
    self.postMessage({ type: 'waiting', waiting: false });
    soon(turn);
  } else {
    keysPressed += 1;
  }
}

function finish(run) {
  const module = run.module;
  const status = module._kospel_end();
  module._kospel_present(1);
  const runMs = performance.now() - run.started;
  module._free(run.at);
  active = null;
  self.postMessage({
    type: 'done',
    status,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_message()),
    range: errorRange(module, status),
    originsAgree: originsAgree(module, run.source),
    runMs,
  });
}

async function run(source) {
  const module = await moduleReady;
  const at = copyIn(module, source);
  const started = performance.now();
  active = { module, at, source, started, waiting: false, timer: null };
  if (module._kospel_start(at, source.length) !== 0) {
    finish(active);
    return;
  }
  // The start's picture (the cleared screen and the turtle) before any step.
  module._kospel_present(0);
  turn();
}

function check(source, id) {
  const module = loadedModule;
  const at = copyIn(module, source);
  const status = module._kospel_check(at, source.length);
  module._free(at);
  self.postMessage({
    type: 'checked', id, status,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_message()),
    range: errorRange(module, status),
    warnings: status === 0 ? textWarnings(module) : [],
  });
}

// The openers that the text just checked never closes (warnings_export.cpp).
function textWarnings(module) {
  const warnings = [];
  const count = module._kospel_scan_warnings();
  for (let i = 0; i < count; i++) {
    warnings.push({
      range: originRange(module._kospel_warning_start(i), module._kospel_warning_end(i)),
      message: module.UTF8ToString(module._kospel_warning_message(i)),
    });
  }
  return warnings;
}

// Save SVG and Save GIF: the program run again at once into a picture file
// of the module's file system (picture_export.cpp), whose bytes go back.
async function picture(source, kind) {
  const module = await moduleReady;
  const at = copyIn(module, source);
  const status = module._kospel_picture(at, source.length, kind === 'gif' ? 1 : 0);
  module._free(at);
  const path = kind === 'gif' ? '/tmp/kospel.gif' : '/tmp/kospel.svg';
  const bytes = status === 0 ? module.FS.readFile(path) : null;
  if (bytes) module.FS.unlink(path);
  self.postMessage({
    type: 'picture', kind, status, bytes,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_picture_message()),
  });
}

// A change of pace takes effect at once: a run waiting out its delay goes
// on now.
function hurry() {
  const current = active;
  if (!current || current.waiting || current.timer === null) return;
  clearTimeout(current.timer);
  current.timer = null;
  soon(turn);
}

self.onmessage = async (event) => {
  const message = event.data;
  if (!loadedModule) loadedModule = await moduleReady;
  switch (message.type) {
  case 'run':
    delay = message.delay;
    paused = !!message.paused;
    run(message.source).catch((error) => {
      self.postMessage({ type: 'failed', text: String(error && error.stack || error) });
    });
    break;
  case 'check':
    check(message.source, message.id);
    break;
  case 'picture':
    picture(message.source, message.kind).catch((error) => {
      self.postMessage({ type: 'failed', text: String(error && error.stack || error) });
    });
    break;
  case 'speed':
    delay = message.delay;
    if (!paused) hurry();
    break;
  case 'pause':
    paused = true;
    break;
  case 'step':
    if (!paused) break;
    steps += 1;
    if (active && !active.waiting && active.timer === null && yieldWaiting === null) turn();
    break;
  case 'resume':
    paused = false;
    steps = 0;
    self.postMessage({ type: 'paused', paused: false });
    if (active && !active.waiting && active.timer === null && yieldWaiting === null) turn();
    else hurry();
    break;
  case 'key':
    keyPressed();
    break;
  default:
    break;
  }
};

moduleReady.then(() => self.postMessage({ type: 'ready' }),
  (error) => self.postMessage({ type: 'failed', text: 'The interpreter could not start: ' + String(error) }));
