// The page's messages to the worker, each handed to what does it with the
// worker's state (worker_state.js): the run the page shows (worker_run.js)
// and the worker's other tasks (worker_tasks.js).
'use strict';

const failure = (state, error) => tell(state, { type: 'failed', text: String(error && error.stack || error) });

// What each message does.
const Handlers = {
  run: (state, message) => startRun(state, message),
  'warm-up': (state) => warmUp(state),
  check: (state, message) => check(state, message.source, message.id),
  analyse: (state, message) => analyse(state, message),
  picture: (state, message) => picture(state, message),
  goal: (state, message) => goalPicture(state, message),
  compare: (state, message) => compareWithGoal(state, message),
  speed(state, message) {
    state.delay = message.delay;
    if (!state.paused) hurry(state);
  },
  pause(state) {
    state.paused = true;
  },
  step(state) {
    if (!state.paused) return;
    state.steps += 1;
    state.firstFree = true;
    if (idle(state)) turn(state);
  },
  resume(state) {
    state.paused = false;
    state.steps = 0;
    state.firstFree = true;
    tell(state, { type: 'paused', paused: false });
    if (idle(state)) turn(state);
    else hurry(state);
  },
  // Goes on to the line given, past any breakpoint before it.
  'run-to'(state, message) {
    state.cursorBreakpoint = message.range;
    if (state.run) setBreakpoints(state);
    state.paused = false;
    state.steps = 0;
    state.firstFree = true;
    tell(state, { type: 'paused', paused: false });
    if (idle(state)) turn(state);
  },
  breakpoints(state, message) {
    state.userBreakpoints = message.ranges;
    if (state.run) setBreakpoints(state);
  },
  key: (state) => keyPressed(state),
  stop: (state) => stopRun(state),
  seek: (state, message) => seek(state, message),
  'step-back': (state, message) => seek(state, message),
  // The trace to where the run stands, for Save trace, a test or an
  // embedding page: all of it, or its latest part within maxBytes.
  trace(state, message) {
    const trace = state.run ? traceBytes(state, Number.MAX_SAFE_INTEGER, message.maxBytes, 0)
      : { bytes: new Uint8Array(0), whole: true };
    tell(state, { type: 'answer', id: message.id, bytes: trace.bytes, whole: trace.whole }, [trace.bytes.buffer]);
  },
};

self.onmessage = async (event) => {
  const message = event.data;
  const state = await workerReady;
  const handler = Handlers[message.type];
  if (!handler) return;
  try {
    handler(state, message);
  } catch (error) {
    failure(state, error);
  }
};

workerReady.then(() => self.postMessage({ type: 'ready' }),
  (error) => self.postMessage({ type: 'failed', text: 'The interpreter could not start: ' + String(error) }));
