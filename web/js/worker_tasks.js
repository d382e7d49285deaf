// The worker's tasks besides the run the page shows, in the same script as
// worker_state.js (whose helpers they use): the check of a program as it is
// typed, the picture files of Save SVG and Save GIF, the warm-up of a worker
// kept ready for a run, and a lesson's goal and the check of a program
// against it. Each is given the worker's state.
'use strict';

// A picture file is made of at most so many steps, and tells the page how
// far it has come about this often.
const PictureSteps = 10000000;
const PictureChunk = 200000;
const PictureProgressMs = 100;

// Loads and prescans a program without running it: its error, or the
// warnings of what it would run to a quiet end.
function check(state, source, id) {
  const { module, page } = state;
  const at = copyIn(module, source);
  const status = module._kospel_check(page, at, source.length);
  module._free(at);
  self.postMessage({
    type: 'checked', id, status,
    message: status === 0 ? '' : module.UTF8ToString(module._kospel_message(page)),
    range: errorRange(state, status),
    warnings: status === 0 ? textWarnings(state) : [],
  });
}

// What the diagnostics say of a program (analysis_export.cpp): its error,
// the openers it never closes and hints of what its run did, each with its
// explanations, within maxSteps steps of a headless run.
function analyse(state, message) {
  const { module, page } = state;
  const at = copyIn(module, message.source);
  const json = module.UTF8ToString(module._kospel_analyse(page, at, message.source.length, message.maxSteps));
  module._free(at);
  self.postMessage({ type: 'analysed', id: message.id, analysis: JSON.parse(json) });
}

// The openers that the text just checked never closes (warnings_export.cpp).
function textWarnings(state) {
  const { module, page } = state;
  const warnings = [];
  const count = module._kospel_scan_warnings(page);
  for (let i = 0; i < count; i++) {
    warnings.push({
      range: originRange(state, module._kospel_warning_start(page, i), module._kospel_warning_end(page, i)),
      message: module.UTF8ToString(module._kospel_warning_message(page, i)),
    });
  }
  return warnings;
}

// Save SVG and Save GIF (picture_export.cpp): the program replayed with the
// seed of the run shown up to its step (until; to the end of a run shown
// finished), or run to its end, into a picture file of the module's file
// system, whose bytes go back. At most PictureSteps steps: beyond them the
// page is told, not given a file. The page ends it early by terminating
// this worker.
function picture(state, message) {
  const module = state.module;
  const kind = message.kind;
  const reply = (fields) => self.postMessage(Object.assign({ type: 'picture', kind }, fields));
  const failedMessage = () => module.UTF8ToString(module._kospel_picture_message());
  if (message.until !== null && message.until > PictureSteps) {
    reply({ status: 'too-far', steps: PictureSteps });
    return;
  }
  const at = copyIn(module, message.source);
  const failed = module._kospel_picture_start(at, message.source.length, kind === 'gif' ? 1 : 0, message.seed);
  module._free(at);
  if (failed) {
    reply({ status: 1, message: failedMessage() });
    return;
  }
  // To the end: one step beyond the limit tells a run that goes on past it.
  const toEnd = message.until === null;
  const until = toEnd ? PictureSteps + 1 : message.until;
  let told = performance.now();
  let stop;
  for (;;) {
    stop = module._kospel_picture_advance(until, PictureChunk);
    if (stop !== 2) break;
    if (performance.now() - told >= PictureProgressMs) {
      told = performance.now();
      self.postMessage({ type: 'picture-progress', kind, steps: module._kospel_picture_steps(), until });
    }
  }
  if (toEnd && stop === 5) {
    reply({ status: 'limit', steps: PictureSteps });
    return;
  }
  const status = module._kospel_picture_finish();
  const path = kind === 'gif' ? '/tmp/kospel.gif' : '/tmp/kospel.svg';
  const bytes = status === 0 ? module.FS.readFile(path) : null;
  if (bytes) module.FS.unlink(path);
  reply({ status, bytes, message: status === 0 ? '' : failedMessage() });
}

// A worker made ready for a run warms the interpreter up until the run
// comes: the browser compiles the module's code quickly at first, and well
// only once it has run a while, so a run of a little of everything makes
// the first real run go as fast as the ones after it. It goes a slice at a
// time, and gives way to the run as soon as it is asked for.
const WarmUpProgram = ': SQ ASSIGN I 0 { I < 4 ? FORWARD 30 TURN 90 ADD I 1 } ; ASSIGN J 0 ASSIGN R 0\n' +
  '{ J < 15000 ? SQ CIRCLE 20 ARC 30 90 ELLIPSE 20 10 RAND R 360 TURN R ( J > 5 ? ADD J 1 ! ADD J 2 )\n' +
  '  MUL R 2 DIV R 3 MOD R 7 SUB R 1 GETX R GETY R GETANG R GOTO 100 100 PENUP FORWARD 5 PENDN FG 3 POINT 10 }';
function warmUp(state) {
  const { module, page } = state;
  if (!state.warming || state.run) return;
  const source = new TextEncoder().encode(WarmUpProgram);
  const at = copyIn(module, source);
  module._kospel_start(page, at, source.length, 1);
  module._free(at);
  const slice = () => {
    if (!state.warming || state.run) return;
    if (module._kospel_advance(page, StepsAtATime, 0, 0) === Stopped.stepsSpent) {
      soon(state, slice);
    } else {
      module._kospel_end(page);
      state.warming = false;
    }
  };
  slice();
}

// The screen's size, which the language fixes; a picture of differences is
// as wide, with its legend below.
const ScreenWidth = KospelTables.screen.width;
const ScreenHeight = KospelTables.screen.height;

// A lesson's goal program run (goal_check_export.cpp), unless it is the goal
// already, and its picture at its end: a colour index a pixel and the 16
// colours. A goal that does not run to its end says why.
function goal(state, message) {
  const module = state.module;
  const at = copyIn(module, message.goal);
  const status = module._kospel_goal(at, message.goal.length);
  module._free(at);
  if (status !== 0) return { status, problem: module.UTF8ToString(module._kospel_goal_problem()) };
  const pixels = module.HEAPU8.slice(module._kospel_goal_pixels(), module._kospel_goal_pixels() + ScreenWidth * ScreenHeight);
  const palette = module.HEAPU8.slice(module._kospel_goal_palette(), module._kospel_goal_palette() + 48);
  return { status, pixels, palette, width: ScreenWidth, height: ScreenHeight };
}

function goalPicture(state, message) {
  const answer = goal(state, message);
  self.postMessage(Object.assign({ type: 'goal', id: message.id }, answer),
    answer.pixels ? [answer.pixels.buffer, answer.palette.buffer] : []);
}

// A learner's program checked against the goal by kospeldiff's rules, with
// the rules required (its --require words): the result (0 pass, 1 fail, 2
// error, 3 timeout), the reasons, the score and, when it did not pass, the
// picture of differences, RGB.
function compareWithGoal(state, message) {
  const module = state.module;
  const reply = (fields) => self.postMessage(Object.assign({ type: 'compared', id: message.id }, fields),
    fields.differences ? [fields.differences.buffer] : []);
  const set = goal(state, message);
  if (set.status !== 0) {
    reply({ result: -1, problem: set.problem });
    return;
  }
  const at = copyIn(module, message.answer);
  const rules = new TextEncoder().encode(message.require.join(',') + '\0');
  const rulesAt = copyIn(module, rules);
  const result = module._kospel_compare(at, message.answer.length, rulesAt);
  module._free(at);
  module._free(rulesAt);
  if (result < 0) {
    reply({ result, problem: 'the lesson asks for ' + message.require.join(', ') + ', which the check does not know' });
    return;
  }
  const height = module._kospel_differences_height();
  const from = module._kospel_compare_differences();
  reply({
    result,
    reasons: module.UTF8ToString(module._kospel_compare_reasons()),
    score: module._kospel_compare_score(),
    differences: from === 0 ? null : module.HEAPU8.slice(from, from + ScreenWidth * height * 3),
    width: ScreenWidth,
    height,
  });
}
