// The run the page shows, driven from the worker's event loop. The module
// never waits: the run stops after the steps it is given, at a WAIT, at a
// breakpoint or at its end, and these functions go on with it a slice at a
// time, so that the page's messages (a change of speed, Pause, Step, a key,
// Stop, a step on the timeline) arrive between the slices. The trace is not
// made as the run goes: the module replays the run into it when the page
// asks (page_session.h). Each function is given the worker's state
// (worker_state.js).
'use strict';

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

const utf8 = new TextDecoder('utf-8');

// Hands the page a frame of the screen where the run stands: one call into
// the module fills it, and it is read from the module's memory.
function present(state, finalFrame) {
  const frame = readFrame(state, state.module._kospel_present(state.page, finalFrame ? 1 : 0));
  frame.type = 'frame';
  tell(state, frame, [frame.pixels.buffer, frame.palette.buffer]);
}

// Whether every loaded character stands in the program where the loader
// says it came from (a LF may come from a CR LF).
function originsAgree(state, source) {
  const { module, page } = state;
  const length = module._kospel_loaded_length(page);
  const text = module._kospel_loaded_text(page);
  for (let i = 0; i < length; i++) {
    const c = module.HEAPU8[text + i];
    const o = source[module._kospel_source_offset(page, i)];
    if (c !== o && !(c === 0x0a && o === 0x0d)) return false;
  }
  return true;
}

// The trace up to where the run stands (debugger_export.cpp): its last lines
// within a number of bytes, replayed from at most back steps behind (0: as
// far back as they need), as bytes, and whether it is all of it.
function traceBytes(state, lines, bytes, back) {
  const { module, page } = state;
  const length = module._kospel_trace(page, lines, bytes, back);
  const at = module._kospel_trace_text(page);
  const copy = module.HEAPU8.slice(at, at + length);
  const whole = module._kospel_trace_from_start(page) === 1;
  module._kospel_trace_forget(page);
  return { bytes: copy, whole };
}

// What the run holds where it stands, for the page's panel: the variables
// (with what the last step did to them, unless the run is going on at full
// speed), the calls open, the drawing colour and the trace's last lines.
function postView(state, full) {
  const { module, page } = state;
  state.run.lastView = performance.now();
  const count = module._kospel_variable_count(page);
  const changed = full ? module._kospel_variables_changed(page) : 0;
  const variables = [];
  for (let i = 0; i < count; i++) {
    variables.push({
      name: module.UTF8ToString(module._kospel_variable_name(page, i)),
      value: module._kospel_variable_value(page, i),
      changed: changed ? module.HEAPU8[changed + i] : 0,
    });
  }
  const calls = [];
  for (let d = 0; d < module._kospel_call_depth(page); d++) {
    calls.push({ range: originRange(state, module._kospel_call_start(page, d), module._kospel_call_end(page, d)) });
  }
  const trace = traceBytes(state, ShownTraceLines, ShownTraceBytes, full ? 0 : RunningTraceBack);
  const next = module._kospel_next_action(page);
  tell(state, {
    type: 'view',
    step: module._kospel_steps(page),
    horizon: module._kospel_horizon(page),
    ended: module._kospel_ended(page) === 1,
    variables, calls,
    colour: module._kospel_drawing_colour(page),
    next: originRange(state, next, next + 1),
    trace: utf8.decode(trace.bytes),
    traceWhole: trace.whole,
  });
}

// The breakpoints' lines, and the cursor's for Run to cursor, as the loaded
// text's indices that stand on them.
function setBreakpoints(state) {
  const { module, page } = state;
  module._kospel_clear_breakpoints(page);
  const ranges = state.cursorBreakpoint ? state.userBreakpoints.concat([state.cursorBreakpoint])
    : state.userBreakpoints;
  if (ranges.length === 0) return;
  const length = module._kospel_loaded_length(page);
  for (let i = 0; i < length; i++) {
    const offset = module._kospel_source_offset(page, i);
    const line = ranges.findIndex(([from, to]) => offset >= from && offset < to);
    if (line >= 0) module._kospel_set_breakpoint(page, i, line);
  }
}

// One turn of the run: at full speed a slice of steps, otherwise one
// event's worth; then a frame, and what comes next.
function turn(state) {
  const run = state.run;
  if (!run || run.ended) return;
  run.timer = null;
  const { module, page } = state;
  const free = state.firstFree ? 1 : 0;
  let stop;
  let watched = true;
  if (state.paused) {
    if (state.steps === 0) {
      tell(state, { type: 'paused', paused: true });
      return;  // a Step or a Resume turns the run on
    }
    state.steps -= 1;
    stop = module._kospel_advance(page, StepsForAnEvent, 1, free);
  } else if (state.delay > 0) {
    stop = module._kospel_advance(page, StepsForAnEvent, 1, free);
  } else {
    watched = false;
    const until = performance.now() + SliceMs;
    let first = free;
    do {
      stop = module._kospel_advance(page, StepsAtATime, 0, first);
      first = 0;
    } while (stop === Stopped.stepsSpent && performance.now() < until);
  }
  state.firstFree = false;
  if (stop === Stopped.finished || stop === Stopped.failed) {
    finish(state);
    return;
  }
  present(state, false);
  if (stop === Stopped.atBreakpoint) {
    const atCursor = state.cursorBreakpoint !== null;
    if (atCursor) {
      state.cursorBreakpoint = null;
      setBreakpoints(state);
    }
    state.paused = true;
    state.steps = 0;
    state.firstFree = true;
    postView(state, true);
    tell(state, { type: 'paused', paused: true, reason: atCursor ? 'cursor' : 'breakpoint' });
    return;
  }
  if (stop === Stopped.waiting) {
    postView(state, true);
    waitForKey(state);
    return;
  }
  const next = () => turn(state);
  if (state.paused) {
    postView(state, true);
    soon(state, next);
  } else if (state.delay > 0) {
    if (performance.now() - run.lastView >= RunningViewMs || state.delay >= RunningViewMs) postView(state, true);
    run.timer = setTimeout(next, state.delay);
  } else {
    if (performance.now() - run.lastView >= RunningViewMs) postView(state, watched);
    soon(state, next);
  }
}

// A WAIT: a key pressed earlier is taken at once; otherwise the page is
// told, and the next key goes on.
function waitForKey(state) {
  if (state.keysPressed > 0) {
    state.keysPressed -= 1;
    soon(state, () => turn(state));
    return;
  }
  state.run.waiting = true;
  tell(state, { type: 'waiting', waiting: true });
}

function keyPressed(state) {
  const run = state.run;
  if (run && run.waiting) {
    run.waiting = false;
    tell(state, { type: 'waiting', waiting: false });
    soon(state, () => turn(state));
  } else {
    state.keysPressed += 1;
  }
}

// The run has finished or failed where it stands: the page is told how, and
// the run stays, to be shown at its steps.
function finish(state) {
  const run = state.run;
  const { module, page } = state;
  const status = module._kospel_end(page);
  present(state, true);
  const runMs = performance.now() - run.started;
  run.ended = true;
  run.waiting = false;
  postView(state, true);
  tell(state, {
    type: 'done',
    status,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_message(page)),
    range: errorRange(state, status),
    originsAgree: originsAgree(state, run.source),
    runMs,
  });
}

// A new run of the program the message gives: nothing of the run before
// goes on.
function startRun(state, message) {
  const { module, page } = state;
  if (state.run && state.run.timer !== null) clearTimeout(state.run.timer);
  state.runId = message.run;
  state.warming = false;
  state.yieldWaiting = null;
  state.keysPressed = 0;
  state.steps = 0;
  state.firstFree = false;
  state.delay = message.delay;
  state.paused = !!message.paused;
  const source = message.source;
  const at = copyIn(module, source);
  const started = performance.now();
  state.run = { source, started, waiting: false, timer: null, ended: false, lastView: started };
  const failed = module._kospel_start(page, at, source.length, message.seed) !== 0;
  module._free(at);
  if (failed) {
    state.cursorBreakpoint = null;
    finish(state);
    return;
  }
  state.userBreakpoints = message.breakpoints || [];
  state.cursorBreakpoint = message.runTo || null;
  setBreakpoints(state);
  // The start's picture (the cleared screen and the turtle) before any step.
  present(state, false);
  if (state.paused) postView(state, true);
  turn(state);
}

// Leaves whatever the run was waiting for: its next slice or delay.
function holdRun(state) {
  const run = state.run;
  if (run.timer !== null) clearTimeout(run.timer);
  run.timer = null;
  state.yieldWaiting = null;
  state.paused = true;
  state.steps = 0;
  run.waiting = false;
}

// Ends the run where it stands, for good: it is shown there, and at the
// steps it reached.
function stopRun(state) {
  const run = state.run;
  if (!run) return;
  holdRun(state);
  const { module, page } = state;
  if (!run.ended) {
    module._kospel_end(page);
    run.ended = true;
  }
  present(state, false);
  postView(state, true);
  tell(state, { type: 'stopped', step: module._kospel_steps(page) });
}

// The run shown at a step it reached (or, for Step back, at the latest step
// before where it stands that made an event), paused there: it goes on from
// there on Step or Resume, unless that is its end.
function seek(state, message) {
  const run = state.run;
  if (!run) return;
  holdRun(state);
  const { module, page } = state;
  const step = message.type === 'step-back' ? module._kospel_previous_event(page) : message.step;
  module._kospel_seek(page, step);
  run.ended = module._kospel_ended(page) === 1;
  state.firstFree = true;
  present(state, run.ended);
  postView(state, true);
  tell(state, { type: 'answer', id: message.id, step: module._kospel_steps(page), ended: run.ended });
}

// A change of pace takes effect at once: a run waiting out its delay goes
// on now.
function hurry(state) {
  const run = state.run;
  if (!run || run.waiting || run.timer === null) return;
  clearTimeout(run.timer);
  run.timer = null;
  soon(state, () => turn(state));
}

// Whether the run can go on with a turn now: it is not waiting for a key,
// nor for its next turn.
function idle(state) {
  const run = state.run;
  return run && !run.ended && !run.waiting && run.timer === null && state.yieldWaiting === null;
}
