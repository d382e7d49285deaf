// The page: the editor, the controls, the screen, the trace, the variables
// and calls, the timeline and the result of a run, wired to the Runner; the
// program comes and goes through program_sources.js. The run's controls
// and the worker's messages are run_controls.js's, what a run gives is shown
// by run_results.js, Help and the lessons are page_guides.js's; this file
// makes the parts, hands each the others it needs, and takes the keys.
/* global KospelTables, KospelManual, KospelEditor, KospelWorkerSource */
'use strict';

(function (Kospel) {
  const $ = (id) => document.getElementById(id);

  // Save trace gives all of the trace, up to this many bytes, beyond them its
  // latest part.
  const SaveTraceBytes = 64 * 1024 * 1024;
  const CheckAfterMs = 400;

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
    onRun: () => controls.start(false),
    onCursorHelp: showCursorHelp,
    onBreakpoints: () => runner.setBreakpoints(controls.breakpointRanges()),
  });
  const view = new Kospel.ScreenView($('screen'), $('turtle'));
  const runner = new Kospel.Runner((text) => {
    if (runner.running) return;
    controls.setState('broken', 'The interpreter could not be loaded, so programs cannot run here: ' + text);
    console.error('kospel: the interpreter could not be loaded: ' + text);
  });

  // The run shown, which the controls, the results and the tests read.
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
    analysis: null,     // what the diagnostics said of the run's program
    turtle: null,       // the turtle of the frame shown
  };
  const runState = new Kospel.RunState({
    variables: $('variables'), calls: $('calls'), turtle: $('turtle-state'),
    timeline: $('timeline'), timelineWords: $('timeline-step'),
  }, (step) => controls.seek(step));

  const page = { editor, view, runner, run, runState, sources };
  const results = new Kospel.RunResults(page);
  const controls = new Kospel.RunControls(page, results);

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
        return { from: range[0], to: range[1], severity, message: results.placeSentence(range, message) };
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
  // not the only way to it. Help opens at the command at the cursor.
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

  const download = Kospel.download;

  // The controls.
  sources.attach(editor, () => runner.close(), () => {
    results.clear();
    controls.say('idle', 'status.ready');
  });
  const clicks = {
    run: () => controls.start(false), stop: () => controls.stop(), pause: () => controls.pause(),
    resume: () => controls.resume(), step: () => controls.step(), 'step-back': () => controls.stepBack(),
    'run-to-cursor': () => controls.runToCursor(), continue: () => controls.answerWait(),
  };
  for (const [id, act] of Object.entries(clicks)) $(id).addEventListener('click', act);
  $('speed').addEventListener('input', () => controls.speedChanged());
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
  for (const kind of ['svg', 'gif']) $('save-' + kind).addEventListener('click', () => saver.save(kind, controls.shownRun()));
  $('save-trace').addEventListener('click', () => {
    runner.trace(SaveTraceBytes).then((answer) => {
      if (!answer) return;
      download(new Blob([answer.bytes], { type: 'text/plain' }), 'kospel-trace.txt');
      if (!answer.whole) $('status').textContent = `The trace is longer than ${SaveTraceBytes >> 20} MB: the file has its latest part.`;
    });
  });
  const screenBox = $('screen-box');
  screenBox.addEventListener('click', () => controls.answerWait());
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
      controls.start(false);
      return;
    }
    // Escape in the editor is the first half of Esc then Tab, which leaves
    // it: it stops nothing.
    const inEditor = !!(event.target.closest && event.target.closest('.cm-editor'));
    const row = Kospel.PageKeys.buttonKey(event);
    if (row && !event.defaultPrevented && !(row.button === 'stop' && inEditor)) {
      const button = $(row.button);
      if (row.button !== 'stop' || controls.inRun()) {
        event.preventDefault();
        button.click();
        return;
      }
    }
    if (!controls.inRun() || event.key === 'Escape') return;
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
  new Kospel.PageGuides(page, controls, fitPage, () => cursorCommand);

  // The keys: on the buttons' titles, in Help, and how to leave the editor
  // shown while it has the focus.
  const showKeys = () => {
    Kospel.PageKeys.titleButtons();
    Kospel.PageKeys.listKeys($('help-keys'));
    $('editor-keys').textContent = Kospel.PageKeys.editorLeaveWords();
  };
  showKeys();
  // Another language: the page's words again, and what the run said last.
  window.KospelWords.attachMenu($('language'));
  window.KospelWords.onChange(() => {
    showKeys();
    controls.sayAgain();
    if (run.analysis) results.showExplanations(run.analysis);
  });
  $('editor').addEventListener('focusin', () => { $('editor-keys').hidden = false; });
  $('editor').addEventListener('focusout', () => { $('editor-keys').hidden = true; });

  view.clear();
  controls.showSpeed();
  checkProgram();

  // For the browser tests, and for anyone at the console.
  window.kospelPlayground = {
    run: () => controls.start(false),
    stop: () => controls.stop(),
    step: () => controls.step(),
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
