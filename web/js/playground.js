// The page: the editor, the controls, the screen, the trace, the variables
// and calls, the timeline and the result of a run, wired to the Runner; the
// program comes and goes through program_sources.js.
/* global KospelTables, KospelManual, KospelEditor, KospelWorkerSource, KospelLessons */
'use strict';

(function (Kospel) {
  const $ = (id) => document.getElementById(id);

  // The speed control, slowest on the left: the pause after each event in
  // ms, and what the step is called.
  const Speeds = [
    [1000, '1 step a second'], [500, '2 steps a second'], [250, '4 steps a second'],
    [100, '10 steps a second'], [50, '20 steps a second'], [20, '50 steps a second'],
    [5, '200 steps a second'], [1, '1000 steps a second'], [0, 'instant'],
  ];
  // From this pause on, the action being run is marked in the editor.
  const MarkingDelay = 20;
  // Save trace gives all of the trace, up to this many bytes, beyond them its
  // latest part.
  const SaveTraceBytes = 64 * 1024 * 1024;
  const CheckAfterMs = 400;
  const ManualAddress = 'dist/manual.html';

  if (typeof KospelWorkerSource === 'undefined' || typeof KospelEditor === 'undefined' ||
      typeof KospelManual === 'undefined') {
    $('status').textContent = 'The interpreter is not built: run web/build.sh, then reload.';
    for (const id of ['run', 'step']) $(id).disabled = true;
    return;
  }

  // Where the program comes from and is kept (program_sources.js).
  const sources = new Kospel.ProgramSources({
    examples: $('examples'), share: $('share'), shareLink: $('share-link'), shareNote: $('share-note'),
    open: $('open-file'), openInput: $('open-input'), save: $('save-file'),
  });
  let checkTimer = 0;

  const editor = KospelEditor.create($('editor'), {
    text: sources.startText,
    tables: KospelTables,
    manual: KospelManual,
    label: 'Program',
    onChange: programChanged,
    onRun: () => startRun(false),
    onCursorHelp: showCursorHelp,
    onBreakpoints: () => runner.setBreakpoints(breakpointRanges()),
  });
  const view = new Kospel.ScreenView($('screen'), $('turtle'));
  const runner = new Kospel.Runner((text) => {
    if (runner.running) return;
    setState('broken', 'The interpreter could not be loaded, so programs cannot run here: ' + text);
    console.error('kospel: the interpreter could not be loaded: ' + text);
  });

  const run = {
    program: null,      // the ProgramText being run
    seed: 0,            // RAND's seed of the run
    stderr: '',         // what the run wrote to the standard error stream
    result: null,       // the worker's last 'done' message, with the page's view of it
    started: 0,
    paused: false,
    step: 0,            // the step shown, of the furthest reached
    horizon: 0,
    view: null,         // what the worker told last of the run where it stands
    turtle: null,       // the turtle of the frame shown
  };
  let pendingMark = null;
  let markScheduled = false;
  const runState = new Kospel.RunState({
    variables: $('variables'), calls: $('calls'), turtle: $('turtle-state'),
    timeline: $('timeline'), timelineWords: $('timeline-step'),
  }, (step) => {
    run.paused = true;
    return moveTo(runner.seek(step));
  });

  function delay() {
    return Speeds[Number($('speed').value)][0];
  }

  function programChanged() {
    sources.changed();
    clearTimeout(checkTimer);
    checkTimer = setTimeout(checkProgram, CheckAfterMs);
  }

  // The loader's and the prescan's verdict on the text, before any run.
  function checkProgram() {
    if (runner.running) return;
    const program = new Kospel.ProgramText(editor.text);
    runner.check(program.bytes, (checked) => {
      if (editor.text !== program.string) return;
      const problem = (severity, place, message) => {
        const range = program.charRange(place) || [0, 0];
        return { from: range[0], to: range[1], severity, message: placeSentence(range, message) };
      };
      if (checked.status !== 0) {
        editor.setProblems([problem('error', checked.range, checked.message)]);
        return;
      }
      // What the language runs to a quiet end: openers never closed.
      editor.setProblems((checked.warnings || []).map((w) => problem('warning', w.range, w.message)));
    });
  }

  // The help of the command at the cursor, under the editor: hovering is
  // not the only way to it.
  // Help opens at the command at the cursor.
  let cursorCommand = '';
  function showCursorHelp(parts) {
    const line = $('cursor-help');
    line.textContent = '';
    cursorCommand = parts ? parts[0].split(' ')[0] : '';
    if (!parts) return;
    const head = document.createElement('strong');
    head.textContent = parts[0];
    line.append(head, parts[1]);
  }

  // Where the focus goes when the control that has it is hidden or disabled
  // (Pause becomes Resume, Stop ends the run): to the first of these that
  // can take it, never to the page's body.
  const FocusNext = {
    pause: ['resume', 'step', 'stop', 'run'], resume: ['pause', 'step', 'stop', 'run'],
    stop: ['run'], step: ['resume', 'pause', 'run'], 'step-back': ['step', 'run'],
    'run-to-cursor': ['pause', 'step', 'run'], timeline: ['step', 'run'],
  };
  function keepFocus(focused) {
    if (!focused || !FocusNext[focused.id] || (!focused.hidden && !focused.disabled)) return;
    const next = FocusNext[focused.id].map($).find((b) => !b.hidden && !b.disabled);
    if (next) next.focus();
  }

  // Whether the run shown can be moved on its timeline: it has stopped
  // somewhere, for good or for now.
  const Movable = ['paused', 'done', 'stopped'];

  function setState(state, text) {
    const focused = document.activeElement;
    document.body.dataset.state = state;
    $('status').textContent = text;
    const running = state === 'running' || state === 'waiting' || state === 'paused';
    const broken = state === 'broken';
    $('run').disabled = broken;
    $('step').disabled = broken || state === 'waiting';
    $('run-to-cursor').disabled = broken || state === 'waiting';
    $('stop').disabled = !running;
    $('pause').disabled = state !== 'running';
    $('pause').hidden = state === 'paused';
    $('resume').hidden = state !== 'paused';
    $('wait-box').hidden = state !== 'waiting';
    editor.setReadOnly(running);
    $('editor-note').hidden = !running;
    showTimeline();
    keepFocus(focused);
  }

  // The timeline and Step back, for a run that has stopped somewhere.
  function showTimeline() {
    const movable = Movable.includes(document.body.dataset.state) && runner.session !== null;
    runState.showStep(run.step, run.horizon, movable && run.horizon > 0, runner.session ? '' : 'no run yet');
    $('step-back').disabled = !movable || run.step === 0;
  }

  // The trace's last lines where the run stands, as the worker replayed
  // them: shown in the next frame, only the latest of those that came
  // before it.
  let traceShown = null;
  let traceScheduled = false;
  let traceDrawn = { view: null, at: 0 };  // the view whose trace the panel shows, and when it was drawn
  function renderTrace(view) {
    traceShown = view;
    if (traceScheduled) return;
    traceScheduled = true;
    requestAnimationFrame(() => {
      traceScheduled = false;
      const v = traceShown;
      $('trace').textContent = v ? v.trace : '';
      $('trace').scrollTop = $('trace').scrollHeight;
      traceDrawn = { view: v, at: performance.now() };
      if (run.result && v && v.ended) run.result.traceShownMs = performance.now() - run.started;
      $('trace-note').textContent = v && !v.traceWhole
        ? `the last lines up to step ${v.step.toLocaleString('en-US')}; Save trace has all of it` : '';
    });
  }

  // What the run wrote to standard error besides its message (the reports
  // of the maths functions).
  function renderStderr() {
    $('stderr').textContent = run.stderr;
  }

  // The action being run, to the end of the token it ends in: the start of
  // a run, before its first action, is a place with no length, which marks
  // the whole token there.
  function markRunning(frame) {
    if ((delay() < MarkingDelay && !run.paused) || !frame.mark.range) return;
    pendingMark = run.program.charRange(frame.mark.range);
    if (pendingMark) pendingMark[1] = run.program.tokenEnd(pendingMark[1]);
    if (markScheduled) return;
    markScheduled = true;
    requestAnimationFrame(() => {
      markScheduled = false;
      if (runner.session && (runner.running || run.paused)) editor.setMark('running', pendingMark);
    });
  }

  // "Line 3, column 1: Command 'JUMP' not found".
  function placeSentence(range, message) {
    if (!range) return message;
    const { line, column } = editor.lineColumn(range[0]);
    return `Line ${line}, column ${column}: ${message}`;
  }

  // The error in a sentence with its place, and below it the page's help:
  // a guess at what was meant, the manual's cause and fix, and its link.
  function showError(range, message, explained) {
    $('error-place').textContent = placeSentence(range, message);
    const help = $('error-help');
    help.textContent = '';
    if (explained.lead) help.append(explained.lead + ' ');
    if (explained.manual) {
      const cap = (s) => s.charAt(0).toUpperCase() + s.slice(1);
      help.append(`${cap(explained.manual.cause)}. ${cap(explained.manual.fix)}. `);
    }
    const link = document.createElement('a');
    link.href = `${ManualAddress}#${KospelManual.errorSection}`;
    link.target = '_blank';
    link.rel = 'noopener';
    link.textContent = 'Error messages in the manual';
    help.append(link);
    // The box is a live region that is always there, so that filling it is
    // announced; it is scrolled into view, as a page zoomed in may hide it,
    // once the editor has scrolled to the mark (in its next frame).
    $('error-box').classList.add('shown');
    if (range) editor.setMark('error', range);
    requestAnimationFrame(() => $('error-box').scrollIntoView({ block: 'nearest' }));
  }

  function describePicture(head) {
    $('screen').setAttribute('aria-label', head + view.describe());
  }

  function clearResults() {
    run.stderr = '';
    run.result = null;
    run.view = null;
    run.step = 0;
    run.horizon = 0;
    renderTrace(null);
    runState.clear();
    renderStderr();
    $('error-box').classList.remove('shown');
    $('error-place').textContent = '';
    $('error-help').textContent = '';
    document.body.classList.remove('failed');
    editor.setMark('error', null);
    editor.setMark('running', null);
    view.clear();
    $('screen').setAttribute('aria-label', 'The picture: not drawn yet');
  }

  // The line of a character of the program run.
  const lineOf = (index) => editor.lineColumn(index).line;

  const handlers = {
    onFrame(frame) {
      view.show(frame);
      markRunning(frame);
      run.step = frame.step;
      run.horizon = frame.horizon;
      run.turtle = frame.turtle;
      showTimeline();
    },
    onView(state) {
      run.view = state;
      run.step = state.step;
      run.horizon = state.horizon;
      runState.show(state, run.program, lineOf, run.turtle);
      renderTrace(state);
      showTimeline();
    },
    onStderr(text) {
      run.stderr += text;
      renderStderr();
    },
    onWaiting(waiting) {
      if (waiting) {
        view.drawNow();
        setState('waiting', 'WAIT: the program waits for a key.');
      } else {
        setState(run.paused ? 'paused' : 'running', run.paused ? 'Paused.' : 'Running…');
      }
    },
    onPaused(paused, reason) {
      run.paused = paused;
      if (document.body.dataset.state === 'waiting') return;
      if (paused) {
        view.drawNow();
        const go = 'Step does the next command, Resume goes on.';
        const line = reason && run.view && run.view.next ? lineOf(run.program.charRange(run.view.next)[0]) : 0;
        const words = reason === 'breakpoint' ? `Paused at the breakpoint before line ${line}: ${go}`
          : reason === 'cursor' ? `Paused at the cursor, before line ${line}: ${go}` : `Paused: ${go}`;
        setState('paused', words);
        describePicture('The picture so far: ');
      } else {
        setState('running', 'Running…');
      }
    },
    onDone(result) {
      view.drawNow();
      editor.setMark('running', null);
      const elapsed = performance.now() - run.started;
      if (run.result) {
        // The run had ended before, and has been gone back on: its end again.
        setState('done', doneWords());
        return;
      }
      const explained = result.status === 0 ? null : Kospel.explainError(run.program.string,
        run.program.charRange(result.range), result.message, KospelTables, KospelManual);
      const errorRange = explained ? explained.range : null;
      run.result = Object.assign({}, result, { errorRange, elapsedMs: elapsed, sameLoadedText: result.originsAgree });
      // The end's view comes just before its result, and its trace may have
      // been drawn already, in a frame between the two.
      if (traceDrawn.view && traceDrawn.view === traceShown && traceShown.ended && !traceScheduled) {
        run.result.traceShownMs = traceDrawn.at - run.started;
      }
      if (result.status !== 0) run.stderr += '\n' + result.message;
      renderStderr();
      describePicture('The picture after the run: ');
      if (result.status !== 0) document.body.classList.add('failed');
      setState('done', doneWords());
      if (result.status !== 0) showError(errorRange, result.message, explained);
    },
    onStopped() {
      view.drawNow();
      describePicture('The picture when the run was stopped: ');
    },
    onFailed(text) {
      editor.setMark('running', null);
      console.error('kospel: ' + text);
      run.stderr += '\n' + text;
      renderStderr();
      setState('broken', 'The interpreter could not run: ' + text);
    },
  };

  // The sentence of a run that has ended, where it ended.
  function doneWords() {
    const seconds = (run.result.elapsedMs / 1000).toFixed(2);
    return run.result.status === 0 ? `Finished: the program ran to its end in ${seconds} s.`
      : `Stopped by an error after ${seconds} s.`;
  }

  // The byte ranges of the breakpoints' lines in the program run.
  function breakpointRanges(program) {
    const text = program || run.program;
    if (!text) return [];
    return editor.breakpoints().map((line) => text.byteRange(editor.lineRange(line)));
  }

  // The run going on, paused, or shown somewhere on its timeline.
  function inRun() {
    return ['running', 'waiting', 'paused'].includes(document.body.dataset.state);
  }

  // options: paused before its first action; runTo, the byte range of a
  // line to pause before.
  function startRun(paused, runTo) {
    if (runner.broken) {
      setState('broken', 'The interpreter could not be loaded, so programs cannot run here: ' + runner.broken);
      return;
    }
    sources.saveNow();
    run.program = new Kospel.ProgramText(editor.text);
    run.seed = Math.floor(Date.now() / 1000) & 0xffff;
    run.paused = !!paused;
    clearResults();
    run.started = performance.now();
    runner.start(run.program.bytes, {
      delay: delay(), paused: run.paused, seed: run.seed, breakpoints: breakpointRanges(run.program),
      runTo: runTo || null,
    }, handlers);
    setState('running', 'Running…');
  }

  function stopRun() {
    if (!inRun() || !runner.stop()) return;
    view.drawNow();
    editor.setMark('running', null);
    run.paused = false;
    setState('stopped', 'Stopped before the end.');
    describePicture('The picture when the run was stopped: ');
  }

  function pauseRun() {
    if (!runner.running) return;
    run.paused = true;
    runner.pause();
  }

  // A run paused (or gone back to a step on its timeline) goes on.
  function goOn() {
    runner.session.running = true;
    run.paused = false;
  }

  function resumeRun() {
    if (document.body.dataset.state !== 'paused') return;
    goOn();
    runner.resume();
    setState('running', 'Running…');
  }

  function stepRun() {
    const state = document.body.dataset.state;
    if (state === 'paused') {
      runner.session.running = true;
      runner.step();
    } else if (state === 'running') {
      pauseRun();
    } else {
      startRun(true);
    }
  }

  // Runs until the run comes to the cursor's line: on from where a paused
  // run stands, or a new run.
  function runToCursor() {
    const line = editor.cursorLine();
    const state = document.body.dataset.state;
    if (state === 'paused' || state === 'running') {
      goOn();
      runner.runTo(run.program.byteRange(editor.lineRange(line)));
      setState('running', 'Running to the cursor…');
    } else if (state !== 'running' && state !== 'waiting') {
      const program = new Kospel.ProgramText(editor.text);
      startRun(false, program.byteRange(editor.lineRange(line)));
      setState('running', 'Running to the cursor…');
    }
  }

  // The run moved on its timeline: shown paused there, or, at the end of a
  // run that ended, as it ended.
  function moveTo(asked) {
    return asked.then((answer) => {
      if (!answer) return;
      run.paused = true;
      if (answer.ended && run.result) {
        run.paused = false;
        editor.setMark('running', null);
        setState('done', doneWords());
        describePicture('The picture after the run: ');
        return;
      }
      const words = `Step ${answer.step.toLocaleString('en-US')} of ${run.horizon.toLocaleString('en-US')}, ` +
        'as the run was then: Step and Resume go on from here.';
      setState('paused', words);
      describePicture(`The picture at step ${answer.step}: `);
    });
  }

  function stepBackRun() {
    if (!Movable.includes(document.body.dataset.state) || !runner.session) return;
    run.paused = true;
    moveTo(runner.stepBack());
  }

  function answerWait() {
    if (document.body.dataset.state === 'waiting') runner.key();
  }

  const download = Kospel.download;

  // The controls.
  sources.attach(editor, () => runner.close(), () => {
    clearResults();
    setState('idle', 'Ready.');
  });
  $('run').addEventListener('click', () => startRun(false));
  $('stop').addEventListener('click', stopRun);
  $('pause').addEventListener('click', pauseRun);
  $('resume').addEventListener('click', resumeRun);
  $('step').addEventListener('click', stepRun);
  $('step-back').addEventListener('click', stepBackRun);
  $('run-to-cursor').addEventListener('click', runToCursor);
  $('continue').addEventListener('click', answerWait);
  function showSpeed() {
    const [d, name] = Speeds[Number($('speed').value)];
    $('speed-label').textContent = name;
    $('speed').setAttribute('aria-valuetext', name);
    return d;
  }
  $('speed').addEventListener('input', () => {
    const d = showSpeed();
    runner.setDelay(d);
    if (d < MarkingDelay && !run.paused) editor.setMark('running', null);
  });
  // The skip link's target is the editor's box; the focus goes into it.
  document.querySelector('.skip-link').addEventListener('click', (event) => {
    event.preventDefault();
    editor.focus();
  });
  $('show-turtle').addEventListener('change', () => view.setShowTurtle($('show-turtle').checked));
  $('show-grid').addEventListener('change', () => view.setShowGrid($('show-grid').checked));
  $('save-png').addEventListener('click', () => view.toPng((blob) => download(blob, 'kospel.png')));
  const saver = new Kospel.PictureSaver(runner, {
    box: $('saving'), words: $('saving-words'), cancel: $('cancel-save'), buttons: [$('save-svg'), $('save-gif')],
  }, (words) => { $('status').textContent = words; }, download);
  // What the screen shows: the run with its seed, to the step shown (to its
  // end, when it finished there); without a run, the program to its end.
  function shownRun() {
    if (runner.session === null || !run.program) {
      return { bytes: new Kospel.ProgramText(editor.text).bytes, seed: Math.floor(Date.now() / 1000) & 0xffff, until: null };
    }
    const finished = run.result && run.result.status === 0 && run.view && run.view.ended;
    return { bytes: run.program.bytes, seed: run.seed, until: finished ? run.step + 1 : run.step };
  }
  for (const kind of ['svg', 'gif']) $('save-' + kind).addEventListener('click', () => saver.save(kind, shownRun()));
  $('save-trace').addEventListener('click', () => {
    runner.trace(SaveTraceBytes).then((answer) => {
      if (!answer) return;
      download(new Blob([answer.bytes], { type: 'text/plain' }), 'kospel-trace.txt');
      if (!answer.whole) $('status').textContent = `The trace is longer than ${SaveTraceBytes >> 20} MB: the file has its latest part.`;
    });
  });
  const screenBox = $('screen-box');
  screenBox.addEventListener('click', answerWait);
  screenBox.addEventListener('mousemove', (event) => {
    const p = view.pixelAt(event.clientX, event.clientY);
    $('coordinates').textContent = p ? `x ${p.x}, y ${p.y}` : '';
  });
  screenBox.addEventListener('mouseleave', () => {
    $('coordinates').textContent = '';
  });

  // Keys: a key answers WAIT wherever the focus is (but on a control, whose
  // Enter and Space are its own); on the screen a key during a run is kept
  // for the next WAIT. Tab always moves the focus.
  document.addEventListener('keydown', (event) => {
    // The editor runs the program on Ctrl+Enter itself (and marks the key as taken).
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !event.defaultPrevented) {
      event.preventDefault();
      startRun(false);
      return;
    }
    if (!inRun()) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      stopRun();
      return;
    }
    if (event.repeat || event.key === 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
    if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock'].includes(event.key)) return;
    const control = event.target.closest && event.target.closest('button, select, input, a');
    if (control && (event.key === 'Enter' || event.key === ' ' || control.tagName !== 'BUTTON')) return;
    const onScreen = event.target === $('screen');
    if (document.body.dataset.state === 'waiting' || onScreen) {
      runner.key();
      event.preventDefault();
    }
  });
  const fitPage = Kospel.layPage(view, screenBox, (words) => { $('status').textContent = words; });

  // Help and the lessons: a panel under the picture, one at a time, opened
  // from under the program.
  const help = new Kospel.CommandHelp({ find: $('help-find'), count: $('help-count'), list: $('help-list') }, {
    manual: KospelManual,
    manualAddress: ManualAddress,
    insert: (word) => {
      if (inRun()) return false;
      editor.insertWord(word);
      return true;
    },
  });
  const tour = new Kospel.LessonTour({
    list: $('lesson-list'), title: $('lesson-title'), count: $('lesson-count'),
    goalPicture: $('lesson-goal-picture'), goal: $('lesson-goal'), explanation: $('lesson-explanation'),
    start: $('lesson-start'), hint: $('lesson-hint'), check: $('lesson-check'), verdict: $('lesson-verdict'),
    differences: $('lesson-differences'), previous: $('lesson-previous'), next: $('lesson-next'),
  }, {
    lessons: typeof KospelLessons !== 'undefined' ? KospelLessons : [],
    runner,
    storage: Kospel.storageOf('localStorage'),
    program: () => editor.text,
    useProgram: (text, lesson) => {
      if (text !== editor.text && sources.mayReplace(`the starting program of the lesson "${lesson.title}"`)) {
        sources.open(text, lesson.id + '.kos');
      }
    },
  });
  const Guides = { help: [$('help'), $('open-help')], lessons: [$('lessons'), $('open-lessons')] };
  // A page built without its lessons offers none.
  $('open-lessons').hidden = tour.lessons.length === 0;
  let tourShown = false;
  function showGuide(name) {
    for (const [key, [panel, opener]] of Object.entries(Guides)) {
      panel.hidden = key !== name;
      opener.setAttribute('aria-expanded', String(key === name));
    }
    fitPage();
    if (name === null) return;
    if (name === 'lessons' && !tourShown) {
      tourShown = true;
      tour.show(tour.index);
    }
    Guides[name][0].scrollIntoView({ block: 'nearest' });
    (name === 'help' ? $('help-find') : $('lesson-title')).focus({ preventScroll: true });
    if (name === 'help') help.markCommand(cursorCommand);
  }
  for (const [key, [panel, opener]] of Object.entries(Guides)) {
    opener.addEventListener('click', () => showGuide(panel.hidden ? key : null));
    $('close-' + key).addEventListener('click', () => {
      showGuide(null);
      opener.focus();
    });
  }

  view.clear();
  showSpeed();
  checkProgram();

  // For the browser tests, and for anyone at the console.
  window.kospelPlayground = {
    run: () => startRun(false),
    stop: stopRun,
    step: stepRun,
    setText: (text) => editor.setText(text),
    get text() { return editor.text; },
    // The whole trace up to the step shown, replayed by the worker.
    traceText: () => runner.trace(SaveTraceBytes).then((a) => (a ? new TextDecoder().decode(a.bytes) : '')),
    // How far the trace reaches: the step shown.
    get traceSteps() { return run.step; },
    get horizon() { return run.horizon; },
    get view() { return run.view; },
    get stderr() { return run.stderr; },
    get result() { return run.result; },
    get running() { return runner.running; },
    mark: (kind) => editor.mark(kind),
    editor,
  };
})(window.Kospel = window.Kospel || {});
