// The worker that runs the interpreter: it takes a program from the page,
// runs it in the compiled module and sends back frames, trace text, the
// waits for keys and the end of the run. One worker runs one program; the
// page ends a run early by terminating the worker.
/* global createKospelModule */
'use strict';

let keysPressed = 0;       // keys pressed on the page and not taken yet
let keyWaiter = null;      // resolves the WAIT that is waiting, if any
let wakePause = null;      // ends the current pause early, if any
const traceDecoder = new TextDecoder('utf-8');
const yieldChannel = new MessageChannel();
const yieldResolvers = [];
yieldChannel.port1.onmessage = () => yieldResolvers.shift()();

// Called by the module (page_bridge.cpp).
self.page_present = (pixels, palette, x, y, heading, penDown, position, eventKind) => {
  self.postMessage({
    type: 'frame', pixels, palette,
    turtle: { x, y, heading, penDown },
    mark: { position, eventKind },
  }, [pixels.buffer, palette.buffer]);
};

self.page_trace = (bytes) => {
  self.postMessage({ type: 'trace', text: traceDecoder.decode(bytes, { stream: true }) });
};

// A turn of the event loop without the clamping of timers: a message to
// ourselves comes back at once.
function yieldOnce() {
  return new Promise((resolve) => {
    yieldResolvers.push(resolve);
    yieldChannel.port2.postMessage(0);
  });
}

self.page_pause = (milliseconds) => {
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

async function run(source) {
  const module = await moduleReady;
  // The program's bytes are the only thing allocated, before the run.
  const at = module._malloc(source.length || 1);
  if (at === 0) throw new Error('no room for a program of ' + source.length + ' bytes');
  module.HEAPU8.set(source, at);
  const status = await module.ccall('kospel_run', 'number', ['number', 'number'], [at, source.length],
    { async: true });
  module._free(at);
  const rest = traceDecoder.decode();
  if (rest) self.postMessage({ type: 'trace', text: rest });
  const loadedAt = module._kospel_loaded_text();
  self.postMessage({
    type: 'done',
    status,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_message()),
    position: module._kospel_position(),
    loaded: module.HEAPU8.slice(loadedAt, loadedAt + module._kospel_loaded_length()),
  });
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
// at an address asked for before any run.
let loadedModule = null;
let delayAddress = 0;
function setEventDelay(delay) {
  loadedModule.HEAP32[delayAddress >> 2] = delay;
}

self.onmessage = async (event) => {
  const message = event.data;
  if (!loadedModule) {
    const module = await moduleReady;
    delayAddress = module._kospel_event_delay_address();
    loadedModule = module;
  }
  if (message.type === 'run') {
    setEventDelay(message.delay);
    run(message.source).catch((error) => {
      self.postMessage({ type: 'failed', text: String(error && error.stack || error) });
    });
  } else if (message.type === 'picture') {
    picture(message.source, message.kind).catch((error) => {
      self.postMessage({ type: 'failed', text: String(error && error.stack || error) });
    });
  } else if (message.type === 'speed') {
    setEventDelay(message.delay);
    if (wakePause) wakePause();
  } else if (message.type === 'key') {
    if (keyWaiter) {
      const waiter = keyWaiter;
      keyWaiter = null;
      waiter();
    } else {
      keysPressed += 1;
    }
  }
};

moduleReady.then(() => self.postMessage({ type: 'ready' }),
  (error) => self.postMessage({ type: 'failed', text: String(error) }));
