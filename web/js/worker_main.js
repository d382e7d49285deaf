// The worker that runs the interpreter: it takes a program from the page,
// runs it in the compiled module and sends back frames, trace text, the
// waits for keys and the end of the run; or checks a program without
// running it. One worker runs one program; the page ends a run early by
// terminating the worker. Places are sent as byte offsets in the program as
// the page gave it, which the loader records for every loaded character.
/* global createKospelModule */
'use strict';

let keysPressed = 0;       // keys pressed on the page and not taken yet
let keyWaiter = null;      // resolves the WAIT that is waiting, if any
let wakePause = null;      // ends the current pause early, if any
let paused = false;        // the page has paused the run: each event waits for Step or Resume
let steps = 0;             // Steps asked for while paused and not taken yet
let delay = 0;             // the page's pause after each event, in ms
let loadedModule = null;
let delayAddress = 0;
const yieldChannel = new MessageChannel();
const yieldResolvers = [];
yieldChannel.port1.onmessage = () => yieldResolvers.shift()();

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
self.page_present = (pixels, palette, x, y, heading, penDown, start, end, eventKind) => {
  self.postMessage({
    type: 'frame', pixels, palette,
    turtle: { x, y, heading, penDown },
    mark: { range: originRange(start, end), eventKind },
  }, [pixels.buffer, palette.buffer]);
};

// The trace's bytes are moved to the page as they are; the page decodes
// only what it shows.
self.page_trace = (bytes) => {
  self.postMessage({ type: 'trace', bytes }, [bytes.buffer]);
};

// A turn of the event loop without the clamping of timers: a message to
// ourselves comes back at once.
function yieldOnce() {
  return new Promise((resolve) => {
    yieldResolvers.push(resolve);
    yieldChannel.port2.postMessage(0);
  });
}

// While paused, each event waits here until a Step or a Resume.
function waitForStep() {
  if (steps > 0) {
    steps -= 1;
    return Promise.resolve();
  }
  self.postMessage({ type: 'paused', paused: true });
  return new Promise((resolve) => {
    wakePause = () => {
      wakePause = null;
      resolve();
    };
  });
}

self.page_pause = (milliseconds) => {
  if (paused) return waitForStep();
  if (milliseconds <= 0) return yieldOnce();
  return new Promise((resolve) => {
    const timer = setTimeout(done, milliseconds);
    function done() {
      clearTimeout(timer);
      wakePause = null;
      resolve();
    }
    wakePause = done;
  });
};

self.page_wait_for_key = () => {
  if (keysPressed > 0) {
    keysPressed -= 1;
    return Promise.resolve();
  }
  self.postMessage({ type: 'waiting', waiting: true });
  return new Promise((resolve) => {
    keyWaiter = () => {
      self.postMessage({ type: 'waiting', waiting: false });
      resolve();
    };
  });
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

async function run(source) {
  const module = await moduleReady;
  const at = copyIn(module, source);
  const started = performance.now();
  const status = await module.ccall('kospel_run', 'number', ['number', 'number'], [at, source.length],
    { async: true });
  const runMs = performance.now() - started;
  module._free(at);
  self.postMessage({
    type: 'done',
    status,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_message()),
    range: errorRange(module, status),
    originsAgree: originsAgree(module, source),
    runMs,
  });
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
  const at = module._malloc(source.length || 1);
  if (at === 0) throw new Error('no room for a program of ' + source.length + ' bytes');
  module.HEAPU8.set(source, at);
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

// The speed setting goes straight into the module's memory (page_bridge.h),
// at an address asked for before any run. While paused every event pauses,
// so that each can wait for its Step.
function setEventDelay() {
  loadedModule.HEAP32[delayAddress >> 2] = paused ? Math.max(delay, 1) : delay;
}

self.onmessage = async (event) => {
  const message = event.data;
  if (!loadedModule) {
    const module = await moduleReady;
    delayAddress = module._kospel_event_delay_address();
    loadedModule = module;
  }
  switch (message.type) {
  case 'run':
    delay = message.delay;
    paused = !!message.paused;
    setEventDelay();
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
    setEventDelay();
    if (wakePause && !paused) wakePause();
    break;
  case 'pause':
    paused = true;
    setEventDelay();
    break;
  case 'step':
    if (!paused) break;
    if (wakePause) wakePause();
    else steps += 1;
    break;
  case 'resume':
    paused = false;
    steps = 0;
    setEventDelay();
    self.postMessage({ type: 'paused', paused: false });
    if (wakePause) wakePause();
    break;
  case 'key':
    if (keyWaiter) {
      const waiter = keyWaiter;
      keyWaiter = null;
      waiter();
    } else {
      keysPressed += 1;
    }
    break;
  default:
    break;
  }
};

moduleReady.then(() => self.postMessage({ type: 'ready' }),
  (error) => self.postMessage({ type: 'failed', text: 'The interpreter could not start: ' + String(error) }));
