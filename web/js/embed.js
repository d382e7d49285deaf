// The embedded picture: runs one program with Run and Stop, and talks with
// the page around it through postMessage.
//
// To the frame:   { type: 'kospel-run', program: TEXT, id: ANY }   load the program and run it
//                 { type: 'kospel-load', program: TEXT }           load it without running
//                 { type: 'kospel-stop' }                          stop the run
// From the frame: { type: 'kospel-ready' }                         once it can take programs
//                 { type: 'kospel-result', id, status, message, line, column, trace, png }
//                 once for every run, however it ends (png: the picture as a data: URL
//                 of a PNG; id: the one of the message that asked for the run, else
//                 null); status: 0 it ran to its end, 1 an error stopped it, 'stopped'
//                 (kospel-stop, kospel-load or the Stop button), 'replaced' (another
//                 run took its place), 'refused' (program was not a text: nothing ran),
//                 -1 the interpreter could not run; traceWhole: whether trace is all of
//                 it (a stopped or replaced run's is its last 64 KB, any other's its
//                 last 16 MB)
// With #program=... in its address (the playground's share link), it shows
// that program; with ?editor=1 it shows the program in an editor too (and
// only then loads the editor); with ?run=1 it runs the program at once.
/* global KospelTables, KospelManual, KospelEditor, KospelWorkerSource */
'use strict';

(function (Kospel) {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const parentWindow = window.parent !== window ? window.parent : null;
  // Replies carry only the program's own result; the frame may be opened
  // from disk, whose origin has no name, so they go to any parent.
  const post = (message) => {
    if (parentWindow) parentWindow.postMessage(message, '*');
  };

  if (typeof KospelWorkerSource === 'undefined') {
    $('status').textContent = 'The interpreter is not built.';
    $('run').disabled = true;
    return;
  }

  let program = Kospel.programFromFragment(location.hash) || '';
  let editor = null;

  // The editor and its help are loaded only for ?editor=1: a picture alone
  // needs neither.
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error('could not load ' + src));
      document.head.appendChild(script);
    });
  }
  function makeEditor() {
    $('editor').hidden = false;
    editor = KospelEditor.create($('editor'), {
      text: program, tables: KospelTables, manual: KospelManual, label: 'Program',
      onChange: (text) => { program = text; },
      onRun: () => start(null),
    });
    editor.setReadOnly(current !== null);
  }
  const editorReady = params.get('editor') === '1'
    ? loadScript('dist/kospel-manual.js').then(() => loadScript('dist/kospel-editor.js')).then(makeEditor)
      .catch((error) => console.error('kospel: ' + error.message))
    : Promise.resolve();
  const view = new Kospel.ScreenView($('screen'), $('turtle'));
  // An answer's trace: all of it, or its latest part within so many bytes.
  // A run that was stopped or replaced, by a learner clicking Run again and
  // again or by a program that never ends, has a shorter one: its latest
  // part within StoppedTraceBytes.
  const AnswerTraceBytes = 16 * 1024 * 1024;
  const StoppedTraceBytes = 64 * 1024;
  const runner = new Kospel.Runner((text) => {
    $('status').textContent = 'The interpreter could not be loaded: ' + text;
    $('run').disabled = true;
    console.error('kospel: ' + text);
  });
  // The run going on, until its one answer has been posted: { id, text,
  // session, answered }. Each run's handlers hold their own record, so a
  // message that comes late from a run already answered (one that ended as
  // it was replaced) answers nothing. Answers are posted in the order of
  // their runs, each once its trace has come.
  let current = null;
  let posting = Promise.resolve();

  function setState(state, words) {
    document.body.dataset.state = state;
    $('status').textContent = words;
    const running = state === 'running' || state === 'waiting';
    $('stop').disabled = !running;
    if (editor) editor.setReadOnly(running);
  }

  // Posts a run's one answer, after the answers of the runs before it;
  // place: its line and column. The session is closed afterwards when close
  // is set.
  function answer(record, status, message, place, close) {
    if (record.answered) return;
    record.answered = true;
    if (current === record) current = null;
    const { id, session } = record;
    view.drawNow();
    $('screen').setAttribute('aria-label', 'The picture after the run: ' + view.describe());
    const png = status === -1 ? '' : $('screen').toDataURL('image/png');
    const bound = status === 'stopped' || status === 'replaced' ? StoppedTraceBytes : AnswerTraceBytes;
    const traced = status === -1 ? Promise.resolve(null) : session.trace(bound);
    postAfter(traced.then((t) => {
      if (close) session.close();
      return {
        type: 'kospel-result', id, status, message, line: place.line, column: place.column,
        trace: t ? new TextDecoder().decode(t.bytes) : '', traceWhole: t ? t.whole : true, png,
      };
    }));
  }

  // Posts an answer once it is made, and once every answer before it is.
  function postAfter(made) {
    posting = posting.then(() => made).then(post);
  }

  // Ends the run going on, if any, before its end: its answer says why.
  function end(status) {
    const record = current;
    if (!record || !runner.running) return false;
    const session = runner.detach();
    session.stop();
    answer(record, status, status === 'replaced' ? 'Replaced by another run before the end.' : 'Stopped before the end.',
      { line: 0, column: 0 }, true);
    return true;
  }

  function start(id) {
    end('replaced');
    const text = new Kospel.ProgramText(program);
    view.clear();
    const seed = Math.floor(Date.now() / 1000) & 0xffff;
    const record = { id: id === undefined ? null : id, text, session: null, answered: false };
    const mine = (handler) => (...args) => {
      if (!record.answered) handler(...args);
    };
    record.session = runner.start(text.bytes, { delay: 0, paused: false, seed }, {
      onFrame: mine((frame) => view.show(frame)),
      onView: () => {},
      onStderr: () => {},
      onWaiting: mine((waiting) => setState(waiting ? 'waiting' : 'running',
        waiting ? 'WAIT: press a key or tap the picture.' : 'Running…')),
      onPaused: () => {},
      onStopped: () => {},
      onDone: mine((result) => finish(record, result)),
      onFailed: mine((message) => {
        setState('done', 'The interpreter could not run.');
        answer(record, -1, message, { line: 0, column: 0 });
      }),
    });
    current = record;
    setState('running', 'Running…');
  }

  function stop() {
    if (end('stopped')) setState('stopped', 'Stopped.');
  }

  function lineColumn(index) {
    const before = program.slice(0, index);
    const line = before.split('\n').length;
    return { line, column: index - before.lastIndexOf('\n') };
  }

  function finish(record, result) {
    const range = record.text.charRange(result.range);
    const place = range ? lineColumn(range[0]) : { line: 0, column: 0 };
    if (result.status === 0) {
      setState('done', 'Finished.');
    } else {
      setState('done', place.line ? `Line ${place.line}, column ${place.column}: ${result.message}` : result.message);
      if (editor && range) editor.setMark('error', range);
    }
    answer(record, result.status, result.message, place);
  }

  function load(newProgram) {
    end('stopped');
    program = String(newProgram);
    if (editor) editor.setText(program);
    setState('idle', 'Ready.');
    view.clear();
  }

  // A kospel-run whose program is not a text runs nothing: it ends the run
  // going on, as any kospel-run does, and is answered in its turn with
  // status 'refused'.
  function refuse(id) {
    end('replaced');
    setState('idle', 'Ready: the program asked for was not a text.');
    postAfter(Promise.resolve({
      type: 'kospel-result', id: id === undefined ? null : id, status: 'refused',
      message: 'The program to run must be a text (a string).', line: 0, column: 0, trace: '', traceWhole: true,
      png: '',
    }));
  }

  $('run').addEventListener('click', () => start(null));
  $('stop').addEventListener('click', stop);
  $('screen-box').addEventListener('click', () => {
    if (document.body.dataset.state === 'waiting') runner.key();
  });
  document.addEventListener('keydown', (event) => {
    if (document.body.dataset.state !== 'waiting' || event.key === 'Tab' || event.repeat) return;
    if (event.target.closest && event.target.closest('button, .cm-editor')) return;
    runner.key();
  });
  window.addEventListener('message', (event) => {
    if (event.source !== parentWindow || !event.data || typeof event.data !== 'object') return;
    const m = event.data;
    if (m.type === 'kospel-run') {
      if (typeof m.program !== 'string') {
        refuse(m.id);
        return;
      }
      end('replaced');
      load(m.program);
      start(m.id);
    } else if (m.type === 'kospel-load' && typeof m.program === 'string') {
      load(m.program);
    } else if (m.type === 'kospel-stop') {
      stop();
    }
  });
  function fit() {
    const width = document.documentElement.clientWidth - 12;
    const height = window.innerHeight - $('screen-box').getBoundingClientRect().top - 6;
    view.fit($('screen-box'), width, Math.max(height, 120));
  }
  window.addEventListener('resize', fit);
  fit();
  view.clear();
  post({ type: 'kospel-ready' });
  if (params.get('run') === '1' && program) editorReady.then(() => start(null));
})(window.Kospel = window.Kospel || {});
