// The worker that runs the interpreter: it takes a program from the page,
// runs it in the compiled module and sends back frames, what the run holds
// where it stands (its variables, its calls, its trace's last lines), the
// waits for keys and the end of the run; afterwards it shows the run again
// at any step it reached (worker_run.js). Or it does one of the tasks of
// worker_tasks.js: checks a program without running it, makes a picture
// file of a run, warms the interpreter up. worker_main.js takes the page's
// messages. Places are sent as byte offsets in the program as the page gave
// it, which the loader records for every loaded character.
//
// Everything the worker keeps between two messages is one object, made here
// once the module has started and passed to every function that reads or
// changes it, with the module's own Playground (playground.h) inside it.
/* global createKospelModule, KospelTables */
'use strict';

// How the module's kospel_advance says the run stopped, by name.
const Stopped = KospelTables.page_stops;

// The worker's state: the module and its Playground, the run the page shows
// and the page's wishes for it, which messages change between two slices.
// The module, once it has started, writes what a run reports on its
// standard error stream into a message about that run.
function startWorker() {
  const state = {
    module: null,            // the compiled module, once it has started
    page: 0,                 // the module's Playground, passed to each of its entry points
    frameLayout: null,       // where each field of a frame stands (kospel_frame_layout)
    run: null,               // the run: { source, started, waiting, timer, ended, lastView }
    runId: 0,                // the page's number for the run, on every message about it
    keysPressed: 0,          // keys pressed on the page and not taken yet
    paused: false,           // the page has paused the run: each event waits for Step or Resume
    steps: 0,                // Steps asked for while paused and not taken yet
    delay: 0,                // the page's pause after each event, in ms
    firstFree: false,        // the next step goes on past a breakpoint's line (the step of a Resume or a Step)
    userBreakpoints: [],     // byte ranges of the breakpoints' lines in the program
    cursorBreakpoint: null,  // the line Run to cursor goes to, until the run gets there
    warming: true,           // the warm-up may still run (worker_tasks.js)
    yieldWaiting: null,      // what a turn of the event loop is to run next (soon)
    yieldChannel: new MessageChannel(),
  };
  state.yieldChannel.port1.onmessage = () => {
    const next = state.yieldWaiting;
    state.yieldWaiting = null;
    if (next) next();
  };
  return createKospelModule({
    print: (text) => console.log(text),
    printErr: (text) => tell(state, { type: 'stderr', text: text + '\n' }),
  }).then((module) => {
    state.module = module;
    state.page = module._kospel_playground();
    state.frameLayout = JSON.parse(module.UTF8ToString(module._kospel_frame_layout(state.page)));
    return state;
  });
}

// The state, once the module has started.
const workerReady = startWorker();

// A turn of the event loop without the clamping of timers: a message to
// ourselves comes back at once.
function soon(state, next) {
  state.yieldWaiting = next;
  state.yieldChannel.port2.postMessage(0);
}

// A message about the run, with its number, so that the page can tell a
// message of a run it has left behind.
function tell(state, message, transfer) {
  message.run = state.runId;
  self.postMessage(message, transfer || []);
}

// The program's bytes are the only thing allocated, before the run.
function copyIn(module, source) {
  const at = module._malloc(source.length || 1);
  if (at === 0) throw new Error('no room for a program of ' + source.length + ' bytes');
  module.HEAPU8.set(source, at);
  return at;
}

// The byte offsets in the program of the loaded range [start, end): from
// the first character's first byte to the byte after the last character's
// (the page widens it to whole characters). An empty range stands for the
// place an error of the loading points at (a comment, the end of the room).
function originRange(state, start, end) {
  const { module, page } = state;
  if (start < 0) return null;
  const from = module._kospel_source_offset(page, start);
  if (from < 0) return null;
  if (end <= start) return [from, from + 1];
  const last = module._kospel_source_offset(page, end - 1);
  return last < 0 ? [from, from + 1] : [from, last + 1];
}

// Where the latest run or check stopped: the token being read, to its end
// (a token too long is read only in part), or the place a load error names.
function errorRange(state, status) {
  if (status === 0) return null;
  const { module, page } = state;
  const text = module._kospel_loaded_text(page);
  const length = module._kospel_loaded_length(page);
  const start = module._kospel_error_start(page);
  let end = module._kospel_error_end(page);
  const white = (c) => c === 0x20 || (c >= 0x09 && c <= 0x0d);
  if (end > start && end <= length && !white(module.HEAPU8[text + end - 1])) {
    while (end < length && !white(module.HEAPU8[text + end])) end++;
  }
  return originRange(state, start, end);
}

// The frame the module has just filled (kospel_present), read from its
// memory by the layout it gave: the pixels and palette copied out, to be
// handed to the page.
function readFrame(state, at) {
  const memory = state.module.HEAPU8;
  const data = new DataView(memory.buffer);
  const field = {};
  for (const [name, [offset, type]] of Object.entries(state.frameLayout)) {
    field[name] = data['get' + type](at + offset, true);
  }
  return {
    pixels: memory.slice(field.pixels, field.pixels + field.pixel_count),
    palette: memory.slice(field.palette, field.palette + field.palette_bytes),
    turtle: { x: field.x, y: field.y, heading: field.heading, penDown: field.pen_down },
    mark: { range: field.mark_from < 0 ? null : [field.mark_from, field.mark_to] },
    step: field.step,
    horizon: field.horizon,
  };
}
