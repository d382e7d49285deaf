// The worker that runs the interpreter: it takes a program from the page,
// runs it in the compiled module and sends back frames, what the run holds
// where it stands (its variables, its calls, its trace's last lines), the
// waits for keys and the end of the run; afterwards it shows the run again
// at any step it reached. Or it does one of the tasks of worker_tasks.js:
// checks a program without running it, makes a picture file of a run, warms
// the interpreter up. A worker runs one program after another. Places are
// sent as byte offsets in the program as the page gave it, which the loader
// records for every loaded character.
//
// The module never waits: the run stops after the steps it is given, at a
// WAIT, at a breakpoint or at its end, and this script drives it from the
// worker's event loop, so that the page's messages (a change of speed,
// Pause, Step, a key, Stop, a step on the timeline) arrive between the
// slices of the run. The trace is not made as the run goes: the module
// replays the run into it when the page asks (page_session.h).
/* global createKospelModule, KospelTables */
'use strict';

// How the module's kospel_advance says the run stopped, by name.
const Stopped = KospelTables.page_stops;

// At full speed the run goes on for a slice of this long before a frame is
// shown and the page's messages are let in: about one display refresh.
const SliceMs = 14;
// Steps between two readings of the clock within a slice.
const StepsAtATime = 20000;
// A step of a slow or paused run goes on to the next event, but gives the
// page a turn after so many steps, should no event come.
const StepsForAnEvent = 100000;
// The trace panel's lines, and how far back a running run's are replayed
// from (the recent states, page_session.h); what the page is told of a
// running run, at most this often.
const ShownTraceLines = 1000;
const ShownTraceBytes = 256 * 1024;
const RunningTraceBack = 8192;
const RunningViewMs = 250;

let keysPressed = 0;   // keys pressed on the page and not taken yet
let paused = false;    // the page has paused the run: each event waits for Step or Resume
let steps = 0;         // Steps asked for while paused and not taken yet
let delay = 0;         // the page's pause after each event, in ms
let firstFree = false; // the next step goes on past a breakpoint's line (the step of a Resume or a Step)
let userBreakpoints = [];  // byte ranges of the breakpoints' lines in the program
let cursorBreakpoint = null;  // the line Run to cursor goes to, until the run gets there
let loadedModule = null;
// The run: { module, source, started, waiting, timer, ended, lastView }
let active = null;
let runId = 0;         // the page's number for the run, on every message about it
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
  const module = loadedModule;
  tell({
    type: 'frame', pixels, palette,
    turtle: { x, y, heading, penDown },
    mark: { range: originRange(start, end) },
    step: module._kospel_steps(),
    horizon: module._kospel_horizon(),
  }, [pixels.buffer, palette.buffer]);
};

const moduleReady = createKospelModule({
  print: (text) => console.log(text),
  printErr: (text) => tell({ type: 'stderr', text: text + '\n' }),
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

const utf8 = new TextDecoder('utf-8');

// A message about the run, with its number, so that the page can tell a
// message of a run it has left behind.
function tell(message, transfer) {
  message.run = runId;
  self.postMessage(message, transfer || []);
}

// The trace up to where the run stands (debugger_export.cpp): its last lines
// within a number of bytes, replayed from at most back steps behind (0: as
// far back as they need), as bytes, and whether it is all of it.
function traceBytes(module, lines, bytes, back) {
  const length = module._kospel_trace(lines, bytes, back);
  const at = module._kospel_trace_text();
  const copy = module.HEAPU8.slice(at, at + length);
  const whole = module._kospel_trace_from_start() === 1;
  module._kospel_trace_forget();
  return { bytes: copy, whole };
}

// What the run holds where it stands, for the page's panel: the variables
// (with what the last step did to them, unless the run is going on at full
// speed), the calls open, the drawing colour and the trace's last lines.
function postView(run, full) {
  const module = run.module;
  run.lastView = performance.now();
  const count = module._kospel_variable_count();
  const changed = full ? module._kospel_variables_changed() : 0;
  const variables = [];
  for (let i = 0; i < count; i++) {
    variables.push({
      name: module.UTF8ToString(module._kospel_variable_name(i)),
      value: module._kospel_variable_value(i),
      changed: changed ? module.HEAPU8[changed + i] : 0,
    });
  }
  const calls = [];
  for (let d = 0; d < module._kospel_call_depth(); d++) {
    calls.push({ range: originRange(module._kospel_call_start(d), module._kospel_call_end(d)) });
  }
  const trace = traceBytes(module, ShownTraceLines, ShownTraceBytes, full ? 0 : RunningTraceBack);
  tell({
    type: 'view',
    step: module._kospel_steps(),
    horizon: module._kospel_horizon(),
    ended: module._kospel_ended() === 1,
    variables, calls,
    colour: module._kospel_drawing_colour(),
    next: originRange(module._kospel_next_action(), module._kospel_next_action() + 1),
    trace: utf8.decode(trace.bytes),
    traceWhole: trace.whole,
  });
}

// The breakpoints' lines, and the cursor's for Run to cursor, as the loaded
// text's indices that stand on them.
function setBreakpoints(run) {
  const module = run.module;
  module._kospel_clear_breakpoints();
  const ranges = cursorBreakpoint ? userBreakpoints.concat([cursorBreakpoint]) : userBreakpoints;
  if (ranges.length === 0) return;
  const length = module._kospel_loaded_length();
  for (let i = 0; i < length; i++) {
    const offset = module._kospel_source_offset(i);
    const line = ranges.findIndex(([from, to]) => offset >= from && offset < to);
    if (line >= 0) module._kospel_set_breakpoint(i, line);
  }
}

// One turn of the run: at full speed a slice of steps, otherwise one
// event's worth; then a frame, and what comes next.
function turn() {
  const run = active;
  if (!run || run.ended) return;
  run.timer = null;
  const module = run.module;
  const free = firstFree ? 1 : 0;
  let stop;
  let watched = true;
  if (paused) {
    if (steps === 0) {
      tell({ type: 'paused', paused: true });
      return;  // a Step or a Resume turns the run on
    }
    steps -= 1;
    stop = module._kospel_advance(StepsForAnEvent, 1, free);
  } else if (delay > 0) {
    stop = module._kospel_advance(StepsForAnEvent, 1, free);
  } else {
    watched = false;
    const until = performance.now() + SliceMs;
    let first = free;
    do {
      stop = module._kospel_advance(StepsAtATime, 0, first);
      first = 0;
    } while (stop === Stopped.stepsSpent && performance.now() < until);
  }
  firstFree = false;
  if (stop === Stopped.finished || stop === Stopped.failed) {
    finish(run);
    return;
  }
  module._kospel_present(0);
  if (stop === Stopped.atBreakpoint) {
    const atCursor = cursorBreakpoint !== null;
    if (atCursor) {
      cursorBreakpoint = null;
      setBreakpoints(run);
    }
    paused = true;
    steps = 0;
    firstFree = true;
    postView(run, true);
    tell({ type: 'paused', paused: true, reason: atCursor ? 'cursor' : 'breakpoint' });
    return;
  }
  if (stop === Stopped.waiting) {
    postView(run, true);
    waitForKey(run);
    return;
  }
  if (paused) {
    postView(run, true);
    soon(turn);
  } else if (delay > 0) {
    if (performance.now() - run.lastView >= RunningViewMs || delay >= RunningViewMs) postView(run, true);
    run.timer = setTimeout(turn, delay);
  } else {
    if (performance.now() - run.lastView >= RunningViewMs) postView(run, watched);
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
  tell({ type: 'waiting', waiting: true });
}

function keyPressed() {
  const run = active;
  if (run && run.waiting) {
    run.waiting = false;
    tell({ type: 'waiting', waiting: false });
    soon(turn);
  } else {
    keysPressed += 1;
  }
}

// The run has finished or failed where it stands: the page is told how, and
// the run stays, to be shown at its steps.
function finish(run) {
  const module = run.module;
  const status = module._kospel_end();
  module._kospel_present(1);
  const runMs = performance.now() - run.started;
  run.ended = true;
  run.waiting = false;
  postView(run, true);
  tell({
    type: 'done',
    status,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_message()),
    range: errorRange(module, status),
    originsAgree: originsAgree(module, run.source),
    runMs,
  });
}

async function run(message) {
  const module = await moduleReady;
  const source = message.source;
  const at = copyIn(module, source);
  const started = performance.now();
  active = { module, source, started, waiting: false, timer: null, ended: false, lastView: started };
  const failed = module._kospel_start(at, source.length, message.seed) !== 0;
  module._free(at);
  if (failed) {
    finish(active);
    return;
  }
  userBreakpoints = message.breakpoints || [];
  cursorBreakpoint = message.runTo || null;
  setBreakpoints(active);
  // The start's picture (the cleared screen and the turtle) before any step.
  module._kospel_present(0);
  if (paused) postView(active, true);
  turn();
}

// Ends the run where it stands, for good: it is shown there, and at the
// steps it reached.
function stopRun() {
  const run = active;
  if (!run) return;
  if (run.timer !== null) clearTimeout(run.timer);
  run.timer = null;
  yieldWaiting = null;
  paused = true;
  steps = 0;
  const module = run.module;
  if (!run.ended) {
    module._kospel_end();
    run.ended = true;
  }
  run.waiting = false;
  module._kospel_present(0);
  postView(run, true);
  tell({ type: 'stopped', step: module._kospel_steps() });
}

// The run shown at a step it reached (or, for Step back, at the latest step
// before where it stands that made an event), paused there: it goes on from
// there on Step or Resume, unless that is its end.
function seek(message) {
  const run = active;
  if (!run) return;
  const module = run.module;
  if (run.timer !== null) clearTimeout(run.timer);
  run.timer = null;
  yieldWaiting = null;
  paused = true;
  steps = 0;
  run.waiting = false;
  const step = message.type === 'step-back' ? module._kospel_previous_event() : message.step;
  module._kospel_seek(step);
  run.ended = module._kospel_ended() === 1;
  firstFree = true;
  module._kospel_present(run.ended ? 1 : 0);
  postView(run, true);
  tell({ type: 'answer', id: message.id, step: module._kospel_steps(), ended: run.ended });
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

// Whether the run can go on with a turn now: it is not waiting for a key,
// nor for its next turn.
function idle() {
  return active && !active.ended && !active.waiting && active.timer === null && yieldWaiting === null;
}

const failure = (error) => tell({ type: 'failed', text: String(error && error.stack || error) });

self.onmessage = async (event) => {
  const message = event.data;
  if (!loadedModule) loadedModule = await moduleReady;
  switch (message.type) {
  case 'run':
    // A worker runs one program after another: nothing of the run before
    // goes on.
    runId = message.run;
    warming = false;
    if (active && active.timer !== null) clearTimeout(active.timer);
    yieldWaiting = null;
    keysPressed = 0;
    steps = 0;
    firstFree = false;
    cursorBreakpoint = null;
    delay = message.delay;
    paused = !!message.paused;
    run(message).catch(failure);
    break;
  case 'warm-up':
    warmUp(loadedModule);
    break;
  case 'check':
    check(message.source, message.id);
    break;
  case 'picture':
    picture(message).catch(failure);
    break;
  case 'goal':
    goalPicture(message);
    break;
  case 'compare':
    compareWithGoal(message);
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
    firstFree = true;
    if (idle()) turn();
    break;
  case 'resume':
    paused = false;
    steps = 0;
    firstFree = true;
    tell({ type: 'paused', paused: false });
    if (idle()) turn();
    else hurry();
    break;
  case 'run-to':
    // Goes on to the line given, past any breakpoint before it.
    cursorBreakpoint = message.range;
    if (active) setBreakpoints(active);
    paused = false;
    steps = 0;
    firstFree = true;
    tell({ type: 'paused', paused: false });
    if (idle()) turn();
    break;
  case 'breakpoints':
    userBreakpoints = message.ranges;
    if (active) setBreakpoints(active);
    break;
  case 'key':
    keyPressed();
    break;
  case 'stop':
    stopRun();
    break;
  case 'seek':
  case 'step-back':
    seek(message);
    break;
  case 'trace': {
    // The trace to where the run stands, for Save trace, a test or an
    // embedding page: all of it, or its latest part within maxBytes.
    const trace = active ? traceBytes(active.module, Number.MAX_SAFE_INTEGER, message.maxBytes, 0)
      : { bytes: new Uint8Array(0), whole: true };
    tell({ type: 'answer', id: message.id, bytes: trace.bytes, whole: trace.whole },
      [trace.bytes.buffer]);
    break;
  }
  default:
    break;
  }
};

moduleReady.then(() => self.postMessage({ type: 'ready' }),
  (error) => self.postMessage({ type: 'failed', text: 'The interpreter could not start: ' + String(error) }));
