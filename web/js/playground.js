// The page: the editor, the controls, the screen, the trace and the result of
// a run, wired to the Runner; the program kept in the browser's storage, in
// the share link and in files.
/* global KospelTables, KospelManual, KospelEditor, KospelWorkerSource */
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
  // The trace panel shows the end of the trace (TraceStore keeps the whole).
  const ShownTraceLines = 1000;
  const SaveAfterMs = 300;
  const CheckAfterMs = 400;
  const ManualAddress = 'dist/manual.html';

  if (typeof KospelWorkerSource === 'undefined' || typeof KospelEditor === 'undefined' ||
      typeof KospelManual === 'undefined') {
    $('status').textContent = 'The interpreter is not built: run web/build.sh, then reload.';
    for (const id of ['run', 'step']) $(id).disabled = true;
    return;
  }

  // Each tab's program, the text it was last opened from or saved as (to
  // tell a change) and its file name, kept in the browser: a reload loses
  // nothing, and two tabs never write over each other.
  const storageOf = (name) => {
    try {
      return window[name];
    } catch (error) {
      return null;
    }
  };
  const programs = new Kospel.ProgramStore(storageOf('localStorage'), storageOf('sessionStorage'));
  const keptSlot = programs.start();

  const DefaultFileName = 'program.kos';
  let fileName = (keptSlot && keptSlot.name) || DefaultFileName;
  let baseline = keptSlot ? keptSlot.baseline : '';
  let saveTimer = 0;
  let checkTimer = 0;
  let linkTimer = 0;

  // The program to start with: the link's, the one kept from the last visit,
  // or the first example.
  const shared = Kospel.programFromFragment(location.hash);
  const kept = keptSlot ? keptSlot.text : null;
  let start = kept !== null ? kept : Kospel.Examples[0].source;
  if (kept === null) setBaseline(start);
  if (shared !== null && shared !== start) {
    if (kept === null || kept === baseline || kept.trim() === '' ||
        window.confirm('Replace your changed program with the program of the link?')) {
      start = shared;
      setBaseline(shared);
    } else {
      // Refused: the address no longer claims a program the page does not show.
      history.replaceState(null, '', location.pathname + location.search);
    }
  }

  const editor = KospelEditor.create($('editor'), {
    text: start,
    tables: KospelTables,
    manual: KospelManual,
    label: 'Program',
    onChange: programChanged,
    onRun: () => startRun(false),
    onCursorHelp: showCursorHelp,
  });
  const view = new Kospel.ScreenView($('screen'), $('turtle'));
  const runner = new Kospel.Runner((text) => {
    if (runner.running) return;
    setState('broken', 'The interpreter could not be loaded, so programs cannot run here: ' + text);
    console.error('kospel: the interpreter could not be loaded: ' + text);
  });

  const run = {
    program: null,      // the ProgramText being run
    trace: new Kospel.TraceStore(),  // the trace so far
    stderr: '',         // what the run wrote to the standard error stream
    result: null,       // the worker's last 'done' message, with the page's view of it
    started: 0,
    paused: false,
  };
  let traceScheduled = false;
  let pendingMark = null;
  let markScheduled = false;

  function delay() {
    return Speeds[Number($('speed').value)][0];
  }

  function isChanged() {
    const text = editor.text;
    return text !== baseline && text.trim() !== '';
  }

  // Kept with the program at its next save.
  function setBaseline(text) {
    baseline = text;
  }

  // Asks before the editor's program, changed since it was opened or saved,
  // is replaced by another.
  function mayReplace(what) {
    if (!isChanged()) return true;
    return window.confirm(`Replace your changed program with ${what}? (Ctrl+Z brings it back.)`);
  }

  function saveNow() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    programs.save({ text: editor.text, baseline, name: fileName });
  }

  function programChanged() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(saveNow, SaveAfterMs);
    clearTimeout(checkTimer);
    checkTimer = setTimeout(checkProgram, CheckAfterMs);
    if (location.hash.includes('program=')) {
      clearTimeout(linkTimer);
      linkTimer = setTimeout(updateLink, SaveAfterMs);
    }
  }

  // The share link follows the program once it has been made.
  function updateLink() {
    history.replaceState(null, '', Kospel.programFragment(editor.text));
    if (!$('share-link').hidden) $('share-link').value = location.href;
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
  function showCursorHelp(parts) {
    const line = $('cursor-help');
    line.textContent = '';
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
    stop: ['run'], step: ['resume', 'pause', 'run'],
  };
  function keepFocus(focused) {
    if (!focused || !FocusNext[focused.id] || (!focused.hidden && !focused.disabled)) return;
    const next = FocusNext[focused.id].map($).find((b) => !b.hidden && !b.disabled);
    if (next) next.focus();
  }

  function setState(state, text) {
    const focused = document.activeElement;
    document.body.dataset.state = state;
    $('status').textContent = text;
    const running = state === 'running' || state === 'waiting' || state === 'paused';
    const broken = state === 'broken';
    $('run').disabled = broken;
    $('step').disabled = broken || state === 'waiting';
    $('stop').disabled = !running;
    $('pause').disabled = state !== 'running';
    $('pause').hidden = state === 'paused';
    $('resume').hidden = state !== 'paused';
    $('wait-box').hidden = state !== 'waiting';
    editor.setReadOnly(running);
    $('editor-note').hidden = !running;
    keepFocus(focused);
  }

  function renderTrace() {
    traceScheduled = false;
    const tail = run.trace.tail(ShownTraceLines);
    $('trace').textContent = tail.text;
    $('trace').scrollTop = $('trace').scrollHeight;
    $('trace-note').textContent = tail.more
      ? `the last ${ShownTraceLines} lines; Save trace has ${run.trace.dropped ? 'the latest part' : 'all'}`
      : '';
  }

  function scheduleTrace() {
    if (traceScheduled) return;
    traceScheduled = true;
    requestAnimationFrame(renderTrace);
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
      if (runner.running) editor.setMark('running', pendingMark);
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
    run.trace.clear();
    run.stderr = '';
    run.result = null;
    renderTrace();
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

  const handlers = {
    onFrame(frame) {
      view.show(frame);
      markRunning(frame);
    },
    onTrace(bytes) {
      run.trace.add(bytes);
      scheduleTrace();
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
    onPaused(paused) {
      run.paused = paused;
      if (document.body.dataset.state === 'waiting') return;
      if (paused) {
        view.drawNow();
        renderTrace();
        setState('paused', 'Paused: Step does the next command, Resume goes on.');
        describePicture('The picture so far: ');
      } else {
        setState('running', 'Running…');
      }
    },
    onDone(result) {
      view.drawNow();
      editor.setMark('running', null);
      const elapsed = performance.now() - run.started;
      const seconds = (elapsed / 1000).toFixed(2);
      const explained = result.status === 0 ? null : Kospel.explainError(run.program.string,
        run.program.charRange(result.range), result.message, KospelTables, KospelManual);
      const errorRange = explained ? explained.range : null;
      run.result = Object.assign({}, result, { errorRange, elapsedMs: elapsed, sameLoadedText: result.originsAgree });
      if (result.status !== 0) run.stderr += '\n' + result.message;
      renderTrace();
      describePicture('The picture after the run: ');
      if (result.status === 0) {
        setState('done', `Finished: the program ran to its end in ${seconds} s.`);
      } else {
        document.body.classList.add('failed');
        setState('done', `Stopped by an error after ${seconds} s.`);
        showError(errorRange, result.message, explained);
      }
    },
    onFailed(text) {
      editor.setMark('running', null);
      console.error('kospel: ' + text);
      run.stderr += '\n' + text;
      renderStderr();
      setState('broken', 'The interpreter could not run: ' + text);
    },
  };

  function startRun(paused) {
    if (runner.broken) {
      setState('broken', 'The interpreter could not be loaded, so programs cannot run here: ' + runner.broken);
      return;
    }
    saveNow();
    run.program = new Kospel.ProgramText(editor.text);
    run.paused = !!paused;
    clearResults();
    run.started = performance.now();
    runner.start(run.program.bytes, delay(), run.paused, handlers);
    setState('running', 'Running…');
  }

  function stopRun() {
    if (!runner.stop()) return;
    view.drawNow();
    renderTrace();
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

  function resumeRun() {
    if (!runner.running) return;
    run.paused = false;
    runner.resume();
    setState('running', 'Running…');
  }

  function stepRun() {
    if (!runner.running) {
      startRun(true);
    } else if (!run.paused) {
      pauseRun();
    } else {
      runner.step();
    }
  }

  function answerWait() {
    if (document.body.dataset.state === 'waiting') runner.key();
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // Puts another program into the editor as one edit, which Ctrl+Z takes back;
  // name: the file name Save then suggests.
  function openProgram(text, name) {
    if (runner.running) stopRun();
    fileName = name || DefaultFileName;
    editor.setText(text);
    setBaseline(text);
    saveNow();
    clearResults();
    setState('idle', 'Ready.');
  }

  // The controls.
  for (const [i, example] of Kospel.Examples.entries()) {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = example.name;
    $('examples').appendChild(option);
  }
  // The programs other tabs keep, or kept when they were closed, offered
  // beside the examples: no program is lost out of sight.
  function keptName(slot) {
    const text = slot.text.trim();
    const comment = text.match(/^\[([^\]\n]*)/);
    const head = (comment ? comment[1] : text.split('\n')[0]).trim() || 'a program';
    const words = head.length > 40 ? head.slice(0, 39) + '…' : head;
    const when = slot.time ? new Date(slot.time).toLocaleString([], { dateStyle: 'short', timeStyle: 'short' }) : '';
    return when ? `${words} (${when})` : words;
  }
  function showKept() {
    const old = $('examples').querySelector('optgroup.kept');
    if (old) old.remove();
    const others = programs.others(editor.text);
    if (others.length === 0) return;
    const group = document.createElement('optgroup');
    group.className = 'kept';
    group.label = 'Kept in this browser';
    for (const slot of others) {
      const option = document.createElement('option');
      option.value = 'kept:' + slot.id;
      option.textContent = keptName(slot);
      group.appendChild(option);
    }
    $('examples').appendChild(group);
  }
  for (const event of ['focus', 'mousedown']) $('examples').addEventListener(event, showKept);
  window.addEventListener('storage', showKept);

  $('examples').addEventListener('change', () => {
    const value = $('examples').value;
    $('examples').value = '';
    if (value.startsWith('kept:')) {
      const slot = programs.slots().find((s) => s.id === value.slice(5));
      if (slot && slot.text !== editor.text && mayReplace('the program kept from another tab')) {
        openProgram(slot.text, slot.name);
      }
      return;
    }
    const example = Kospel.Examples[Number(value)];
    if (example && example.source !== editor.text && mayReplace(`the example "${example.name}"`)) {
      openProgram(example.source, example.name.toLowerCase().replace(/[^a-z0-9_-]+/g, '-') + '.kos');
    }
  });
  $('run').addEventListener('click', () => startRun(false));
  $('stop').addEventListener('click', stopRun);
  $('pause').addEventListener('click', pauseRun);
  $('resume').addEventListener('click', resumeRun);
  $('step').addEventListener('click', stepRun);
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
  for (const [kind, type] of [['svg', 'image/svg+xml'], ['gif', 'image/gif']]) {
    $('save-' + kind).addEventListener('click', () => {
      runner.picture(new Kospel.ProgramText(editor.text).bytes, kind, (answer) => {
        if (answer.status === 0) download(new Blob([answer.bytes], { type }), 'kospel.' + kind);
        else $('status').textContent = `No ${kind.toUpperCase()}: ${answer.message}`;
      });
    });
  }
  $('save-trace').addEventListener('click', () => {
    download(run.trace.blob(), 'kospel-trace.txt');
  });
  $('save-file').addEventListener('click', () => {
    download(new Blob([editor.text], { type: 'text/plain' }), fileName);
    setBaseline(editor.text);
    saveNow();
  });
  $('open-file').addEventListener('click', () => $('open-input').click());
  $('open-input').addEventListener('change', () => {
    const file = $('open-input').files[0];
    $('open-input').value = '';
    if (!file) return;
    file.text().then((text) => {
      if (mayReplace(`the file "${file.name}"`)) openProgram(text, file.name);
    });
  });
  // Share puts the program into the address and copies it; a page opened
  // from a file makes a link that opens only on this computer, and says so.
  $('share').addEventListener('click', () => {
    history.replaceState(null, '', Kospel.programFragment(editor.text));
    const link = $('share-link');
    link.value = location.href;
    link.hidden = false;
    link.select();
    const local = location.protocol === 'file:'
      ? ' This page is opened from a file, so the link opens only on this computer: put the playground on a web server to share it.'
      : '';
    const note = (words) => { $('share-note').textContent = words + local; };
    note('Select the link and copy it (Ctrl+C).');
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(location.href).then(() => note('Link copied.'), () => {});
    }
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
    if (!runner.running) return;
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
  window.addEventListener('hashchange', () => {
    const program = Kospel.programFromFragment(location.hash);
    if (program === null || program === editor.text) return;
    if (mayReplace('the program of the link')) openProgram(program);
    else updateLink();
  });
  window.addEventListener('pagehide', saveNow);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveNow();
  });

  Kospel.layPage(view, screenBox, (words) => { $('status').textContent = words; });

  saveNow();
  showKept();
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
    get trace() { return run.trace.text(); },
    get traceReceived() { return run.trace.received; },
    get stderr() { return run.stderr; },
    get result() { return run.result; },
    get running() { return runner.running; },
    mark: (kind) => editor.mark(kind),
    editor,
  };
})(window.Kospel = window.Kospel || {});
