// The page: the editor, the controls, the screen, the trace and the result of
// a run, wired to the Runner.
/* global KospelEventNames, KospelWorkerSource */
'use strict';

(function (Kospel) {
  const $ = (id) => document.getElementById(id);

  // Pause after each event for each step of the speed control, in ms.
  const Delays = [0, 1, 5, 20, 50, 100, 250, 500, 1000];
  // From this pause on, the action being run is marked in the editor.
  const MarkingDelay = 20;
  // The trace panel shows the end of the trace; the whole of it is kept up to
  // TraceLimit characters (Save trace writes it), then only its last half.
  const ShownTraceLines = 1000;
  const TraceLimit = 16 * 1024 * 1024;

  // The tokens each event's command has read after its own name, so that
  // the marked action runs from the command to its last operand.
  const OperandCounts = {
    Turn: 1, Point: 1, Forward: 1, GoTo: 2, Fg: 1, Bg: 1, Circle: 1, Arc: 2, Ellipse: 2,
    Assigned: 2, GotX: 1, GotY: 1, GotHeading: 1, Added: 2, Subtracted: 2, Multiplied: 2, Divided: 2,
    TookMod: 2, Raised: 2, TookRoot: 2, SetRandom: 2,
  };

  const editor = new Kospel.Editor($('source'), $('highlight'));
  const view = new Kospel.ScreenView($('screen'), $('turtle'));
  if (typeof KospelWorkerSource === 'undefined') {
    $('status').textContent = 'The interpreter is not built: run web/build.sh, then reload.';
    $('run').disabled = true;
    return;
  }
  const runner = new Kospel.Runner();

  const run = {
    map: null,          // the SourceMap of the program being run
    trace: '',          // the trace so far
    traceReceived: 0,   // characters of trace received, the dropped ones included
    traceDropped: false,  // the trace's beginning has been let go
    stderr: '',         // what the run wrote to the standard error stream
    result: null,       // the worker's last 'done' message, with the page's view of it
    started: 0,
  };
  let traceScheduled = false;
  let pendingMark = null;
  let markScheduled = false;

  function delay() {
    return Delays[Number($('speed').value)];
  }

  function setState(state, text) {
    document.body.dataset.state = state;
    $('status').textContent = text;
    const running = state === 'running' || state === 'waiting';
    $('run').disabled = false;
    $('stop').disabled = !running;
    $('wait-hint').hidden = state !== 'waiting';
    editor.setReadOnly(running);
  }

  function renderTrace() {
    traceScheduled = false;
    const text = run.trace;
    let at = text.length;
    let lines = 0;
    while (at > 0 && lines < ShownTraceLines) {
      at = text.lastIndexOf('\n', at - 1);
      if (at < 0) at = 0;
      lines++;
    }
    $('trace').textContent = text.slice(at);
    $('trace').scrollTop = $('trace').scrollHeight;
    $('trace-note').textContent = at > 0 || run.traceDropped
      ? `the last ${ShownTraceLines} lines; Save trace has ${run.traceDropped ? 'the latest part' : 'all'}`
      : '';
  }

  function scheduleTrace() {
    if (traceScheduled) return;
    traceScheduled = true;
    requestAnimationFrame(renderTrace);
  }

  function renderStderr() {
    $('stderr').textContent = run.stderr;
  }

  function markRunning(frame) {
    if (delay() < MarkingDelay || frame.mark.position < 0) return;
    const name = KospelEventNames[frame.mark.eventKind];
    pendingMark = run.map.actionRange(frame.mark.position, OperandCounts[name] || 0);
    if (markScheduled) return;
    markScheduled = true;
    requestAnimationFrame(() => {
      markScheduled = false;
      if (runner.running) editor.setMark('running', pendingMark);
    });
  }

  const handlers = {
    onFrame(frame) {
      view.show(frame);
      markRunning(frame);
    },
    onTrace(text) {
      run.trace += text;
      run.traceReceived += text.length;
      if (run.trace.length > TraceLimit) {
        run.trace = run.trace.slice(run.trace.length - TraceLimit / 2);
        run.traceDropped = true;
      }
      scheduleTrace();
    },
    onStderr(text) {
      run.stderr += text;
      renderStderr();
    },
    onWaiting(waiting) {
      if (waiting) {
        view.drawNow();
        setState('waiting', 'WAIT: press a key on the screen.');
        $('screen').focus({ preventScroll: true });
      } else {
        setState('running', 'Running…');
      }
    },
    onDone(result) {
      view.drawNow();
      renderTrace();
      editor.setMark('running', null);
      const elapsed = performance.now() - run.started;
      const seconds = (elapsed / 1000).toFixed(2);
      run.result = finishResult(result);
      run.result.elapsedMs = elapsed;
      if (result.status === 0) {
        setState('done', `Finished: exit status 0 (${seconds} s).`);
      } else {
        run.stderr += '\n' + result.message;
        renderStderr();
        setState('done', `Stopped by an error: exit status ${result.status} (${seconds} s).`);
        showErrorPlace(run.result.errorRange);
      }
    },
    onFailed(text) {
      editor.setMark('running', null);
      run.stderr += '\n' + text;
      renderStderr();
      setState('done', 'The interpreter could not run.');
    },
  };

  // The place of an error in the editor's text: for a load error, the
  // comment that the loader stopped at; otherwise the token read last.
  function finishResult(result) {
    const map = run.map;
    let errorRange = null;
    if (result.status !== 0) {
      if (map.loadError && map.loadError.message === result.message) errorRange = map.loadErrorRange();
      else if (!map.loadError) errorRange = map.tokenRangeBefore(result.position);
    }
    const sameText = !map.loadError && result.loaded.length === map.text.length &&
      result.loaded.every((b, i) => b === map.text[i]);
    return Object.assign({}, result, { errorRange, sameLoadedText: sameText });
  }

  function showErrorPlace(range) {
    const place = $('error-place');
    if (!range) {
      place.hidden = true;
      return;
    }
    const { line, column } = run.map.lineColumn(range[0]);
    place.textContent = `at line ${line}, column ${column}: ${editor.text.slice(range[0], range[1])}`;
    place.hidden = false;
    editor.setMark('error', range);
  }

  function startRun() {
    run.map = new Kospel.SourceMap(editor.text);
    run.trace = '';
    run.traceReceived = 0;
    run.traceDropped = false;
    run.stderr = '';
    run.result = null;
    run.started = performance.now();
    renderTrace();
    renderStderr();
    $('error-place').hidden = true;
    editor.setMark('error', null);
    editor.setMark('running', null);
    view.clear();
    runner.start(run.map.bytes, delay(), handlers);
    setState('running', 'Running…');
    $('screen').focus({ preventScroll: true });
  }

  function stopRun() {
    if (!runner.stop()) return;
    view.drawNow();
    renderTrace();
    editor.setMark('running', null);
    setState('stopped', 'Stopped.');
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

  function openProgram(text) {
    if (runner.running) stopRun();
    editor.text = text;
    $('error-place').hidden = true;
  }

  // The controls.
  for (const [i, example] of Kospel.Examples.entries()) {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = example.name;
    $('examples').appendChild(option);
  }
  $('examples').addEventListener('change', () => {
    const example = Kospel.Examples[Number($('examples').value)];
    if (example) openProgram(example.source);
    $('examples').value = '';
  });
  $('run').addEventListener('click', startRun);
  $('stop').addEventListener('click', stopRun);
  $('speed').addEventListener('input', () => {
    const d = delay();
    $('speed-label').textContent = d === 0 ? 'instant' : `${d} ms a step`;
    runner.setDelay(d);
    if (d < MarkingDelay) editor.setMark('running', null);
  });
  $('show-turtle').addEventListener('change', () => view.setShowTurtle($('show-turtle').checked));
  $('save-png').addEventListener('click', () => view.toPng((blob) => download(blob, 'kospel.png')));
  for (const [kind, type] of [['svg', 'image/svg+xml'], ['gif', 'image/gif']]) {
    $('save-' + kind).addEventListener('click', () => {
      runner.picture(new Kospel.SourceMap(editor.text).bytes, kind, (answer) => {
        if (answer.status === 0) download(new Blob([answer.bytes], { type }), 'kospel.' + kind);
        else $('status').textContent = `No ${kind.toUpperCase()}: ${answer.message}`;
      });
    });
  }
  $('save-trace').addEventListener('click', () => {
    download(new Blob([run.trace], { type: 'text/plain' }), 'kospel-trace.txt');
  });
  $('share').addEventListener('click', () => {
    const fragment = Kospel.programFragment(editor.text);
    history.replaceState(null, '', fragment);
    const link = $('share-link');
    link.value = location.href;
    link.hidden = false;
    link.select();
    if (navigator.clipboard) navigator.clipboard.writeText(location.href).catch(() => {});
  });
  $('screen').addEventListener('keydown', (event) => {
    if (!runner.running || event.repeat) return;
    if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock'].includes(event.key)) return;
    if (event.key === 'Escape') {
      stopRun();
    } else {
      runner.key();
    }
    event.preventDefault();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      startRun();
    } else if (event.key === 'Escape' && runner.running) {
      stopRun();
    }
  });
  window.addEventListener('hashchange', () => {
    const program = Kospel.programFromFragment(location.hash);
    if (program !== null && program !== editor.text) openProgram(program);
  });

  const shared = Kospel.programFromFragment(location.hash);
  editor.text = shared !== null ? shared : Kospel.Examples[0].source;
  view.clear();

  // For the browser tests, and for anyone at the console.
  window.kospelPlayground = {
    run: startRun,
    stop: stopRun,
    get trace() { return run.trace; },
    get traceReceived() { return run.traceReceived; },
    get stderr() { return run.stderr; },
    get result() { return run.result; },
    get running() { return runner.running; },
  };
})(window.Kospel = window.Kospel || {});
