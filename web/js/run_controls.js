// The run's controls and what the worker tells of the run: Run, Pause,
// Resume, Step, Back, To cursor, Stop and the speed; the page's state
// (running, waiting, paused, done, stopped, broken) with its sentence; the
// handlers of the worker's messages. page is the playground's parts
// (playground.js); results shows what the run gives (run_results.js).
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

  // Where the focus goes when the control that has it is hidden or disabled
  // (Pause becomes Resume, Stop ends the run): to the first of these that
  // can take it, never to the page's body.
  const FocusNext = {
    pause: ['resume', 'step', 'stop', 'run'], resume: ['pause', 'step', 'stop', 'run'],
    stop: ['run'], step: ['resume', 'pause', 'run'], 'step-back': ['step', 'run'],
    'run-to-cursor': ['pause', 'step', 'run'], timeline: ['step', 'run'],
  };

  // Whether the run shown can be moved on its timeline: it has stopped
  // somewhere, for good or for now.
  const Movable = ['paused', 'done', 'stopped'];

  // The diagnostics run a program headless for at most so many steps: an
  // endless loop is told as one past them.
  const AnalysisSteps = 1000000;

  const newSeed = () => Math.floor(Date.now() / 1000) & 0xffff;

  class RunControls {
    constructor(page, results) {
      this.page = page;
      this.results = results;
      this.handlers = this.makeHandlers();
    }

    // The pause after each event the speed control asks for.
    delay() {
      return Speeds[Number($('speed').value)][0];
    }

    showSpeed() {
      const [d, name] = Speeds[Number($('speed').value)];
      $('speed-label').textContent = name;
      $('speed').setAttribute('aria-valuetext', name);
      return d;
    }

    speedChanged() {
      const d = this.showSpeed();
      this.page.runner.setDelay(d);
      if (!Kospel.RunResults.marksAt(d) && !this.page.run.paused) this.page.editor.setMark('running', null);
    }

    keepFocus(focused) {
      if (!focused || !FocusNext[focused.id] || (!focused.hidden && !focused.disabled)) return;
      const next = FocusNext[focused.id].map($).find((b) => !b.hidden && !b.disabled);
      if (next) next.focus();
    }

    setState(state, text) {
      if (state === 'broken') this.said = null;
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
      this.page.editor.setReadOnly(running);
      $('editor-note').hidden = !running;
      this.showTimeline();
      this.keepFocus(focused);
    }

    // The timeline and Step back, for a run that has stopped somewhere.
    showTimeline() {
      const { run, runner, runState } = this.page;
      const movable = Movable.includes(document.body.dataset.state) && runner.session !== null;
      runState.showStep(run.step, run.horizon, movable && run.horizon > 0, runner.session ? '' : 'no run yet');
      $('step-back').disabled = !movable || run.step === 0;
    }

    // The line of a character of the program run.
    lineOf(index) {
      return this.page.editor.lineColumn(index).line;
    }

    makeHandlers() {
      const { page, results } = this;
      const { run, view, editor } = page;
      return {
        onFrame: (frame) => {
          view.show(frame);
          results.markRunning(frame, this.delay());
          run.step = frame.step;
          run.horizon = frame.horizon;
          run.turtle = frame.turtle;
          this.showTimeline();
        },
        onView: (state) => {
          run.view = state;
          run.step = state.step;
          run.horizon = state.horizon;
          page.runState.show(state, run.program, (index) => this.lineOf(index), run.turtle);
          results.renderTrace(state);
          this.showTimeline();
        },
        onStderr: (text) => {
          run.stderr += text;
          results.renderStderr();
        },
        onWaiting: (waiting) => {
          if (waiting) {
            view.drawNow();
            this.say('waiting', 'status.waiting');
          } else {
            this.say(run.paused ? 'paused' : 'running', run.paused ? 'status.paused' : 'status.running');
          }
        },
        onPaused: (paused, reason) => {
          run.paused = paused;
          if (document.body.dataset.state === 'waiting') return;
          if (paused) {
            view.drawNow();
            const line = reason && run.view && run.view.next ? this.lineOf(run.program.charRange(run.view.next)[0]) : 0;
            const key = reason === 'breakpoint' ? 'status.paused-breakpoint'
              : reason === 'cursor' ? 'status.paused-cursor' : 'status.paused-go';
            this.say('paused', key, { line });
            results.describePicture('The picture so far: ');
          } else {
            this.say('running', 'status.running');
          }
        },
        onDone: (result) => {
          view.drawNow();
          editor.setMark('running', null);
          const elapsed = performance.now() - run.started;
          if (run.result) {
            // The run had ended before, and has been gone back on: its end again.
            this.sayDone();
            return;
          }
          const explained = result.status === 0 ? null : results.explain(result);
          const errorRange = explained ? explained.range : null;
          run.result = Object.assign({}, result, { errorRange, elapsedMs: elapsed, sameLoadedText: result.originsAgree });
          const traceAt = results.endTraceDrawnAt();
          if (traceAt !== null) run.result.traceShownMs = traceAt - run.started;
          if (result.status !== 0) run.stderr += '\n' + result.message;
          results.renderStderr();
          results.describePicture('The picture after the run: ');
          if (result.status !== 0) document.body.classList.add('failed');
          this.sayDone();
          if (result.status !== 0) results.showError(errorRange, result.message, explained);
          this.explainRun();
        },
        onStopped: () => {
          view.drawNow();
          results.describePicture('The picture when the run was stopped: ');
        },
        onFailed: (text) => {
          editor.setMark('running', null);
          console.error('kospel: ' + text);
          run.stderr += '\n' + text;
          results.renderStderr();
          this.setState('broken', 'The interpreter could not run: ' + text);
        },
      };
    }

    // The state, with its sentence from the page's words (page_words.js),
    // kept so that another language says it again.
    say(state, key, args) {
      this.said = { key, args };
      this.setState(state, window.KospelWords.words(key, args));
    }

    sayAgain() {
      if (this.said && document.body.dataset.state !== 'broken') {
        $('status').textContent = window.KospelWords.words(this.said.key, this.said.args);
      }
    }

    // The sentence of a run that has ended, where it ended.
    sayDone() {
      const result = this.page.run.result;
      // Two decimals, as a number the language writes.
      const seconds = (Math.round(result.elapsedMs / 10) / 100).toFixed(2);
      this.say('done', result.status === 0 ? 'status.finished' : 'status.failed', { seconds });
    }

    // The byte ranges of the breakpoints' lines in the program run.
    breakpointRanges(program) {
      const { editor, run } = this.page;
      const text = program || run.program;
      if (!text) return [];
      return editor.breakpoints().map((line) => text.byteRange(editor.lineRange(line)));
    }

    // The run going on, paused, or shown somewhere on its timeline.
    inRun() {
      return ['running', 'waiting', 'paused'].includes(document.body.dataset.state);
    }

    // paused: before its first action; runTo, the byte range of a line to
    // pause before.
    start(paused, runTo) {
      const { runner, run, editor, sources } = this.page;
      if (runner.broken) {
        this.setState('broken', 'The interpreter could not be loaded, so programs cannot run here: ' + runner.broken);
        return;
      }
      sources.saveNow();
      run.program = new Kospel.ProgramText(editor.text);
      run.seed = newSeed();
      run.paused = !!paused;
      this.results.clear();
      run.started = performance.now();
      runner.start(run.program.bytes, {
        delay: this.delay(), paused: run.paused, seed: run.seed, breakpoints: this.breakpointRanges(run.program),
        runTo: runTo || null,
      }, this.handlers);
      this.say('running', 'status.running');
    }

    stop() {
      const { runner, view, editor, run } = this.page;
      if (!this.inRun() || !runner.stop()) return;
      view.drawNow();
      editor.setMark('running', null);
      run.paused = false;
      this.say('stopped', 'status.stopped');
      this.results.describePicture('The picture when the run was stopped: ');
      this.explainRun();
    }

    // Asks the diagnostics about the program run, and shows their words
    // once they come, if that run is still the one shown.
    explainRun() {
      const { runner, run } = this.page;
      const program = run.program;
      runner.analyse(program.bytes, AnalysisSteps).then((analysis) => {
        if (!analysis || run.program !== program) return;
        run.analysis = analysis;
        this.results.showExplanations(analysis);
      });
    }

    pause() {
      const { runner, run } = this.page;
      if (!runner.running) return;
      run.paused = true;
      runner.pause();
    }

    // A run paused (or gone back to a step on its timeline) goes on.
    goOn() {
      this.page.runner.session.running = true;
      this.page.run.paused = false;
    }

    resume() {
      if (document.body.dataset.state !== 'paused') return;
      this.goOn();
      this.page.runner.resume();
      this.say('running', 'status.running');
    }

    step() {
      const state = document.body.dataset.state;
      if (state === 'paused') {
        this.page.runner.session.running = true;
        this.page.runner.step();
      } else if (state === 'running') {
        this.pause();
      } else {
        this.start(true);
      }
    }

    // Runs until the run comes to the cursor's line: on from where a paused
    // run stands, or a new run.
    runToCursor() {
      const { editor, runner, run } = this.page;
      const line = editor.cursorLine();
      const state = document.body.dataset.state;
      if (state === 'paused' || state === 'running') {
        this.goOn();
        runner.runTo(run.program.byteRange(editor.lineRange(line)));
        this.say('running', 'status.running-to-cursor');
      } else if (state !== 'running' && state !== 'waiting') {
        const program = new Kospel.ProgramText(editor.text);
        this.start(false, program.byteRange(editor.lineRange(line)));
        this.say('running', 'status.running-to-cursor');
      }
    }

    // The run moved on its timeline: shown paused there, or, at the end of a
    // run that ended, as it ended.
    moveTo(asked) {
      const { run, editor } = this.page;
      return asked.then((answer) => {
        if (!answer) return;
        run.paused = true;
        if (answer.ended && run.result) {
          run.paused = false;
          editor.setMark('running', null);
          this.sayDone();
          this.results.describePicture('The picture after the run: ');
          return;
        }
        this.say('paused', 'status.at-step', { step: answer.step, horizon: run.horizon });
        this.results.describePicture(`The picture at step ${answer.step}: `);
      });
    }

    // The timeline moved by the learner to a step.
    seek(step) {
      this.page.run.paused = true;
      return this.moveTo(this.page.runner.seek(step));
    }

    stepBack() {
      if (!Movable.includes(document.body.dataset.state) || !this.page.runner.session) return;
      this.page.run.paused = true;
      this.moveTo(this.page.runner.stepBack());
    }

    answerWait() {
      if (document.body.dataset.state === 'waiting') this.page.runner.key();
    }

    // What the screen shows: the run with its seed, to the step shown (to its
    // end, when it finished there); without a run, the program to its end.
    shownRun() {
      const { runner, run, editor } = this.page;
      if (runner.session === null || !run.program) {
        return { bytes: new Kospel.ProgramText(editor.text).bytes, seed: newSeed(), until: null };
      }
      const finished = run.result && run.result.status === 0 && run.view && run.view.ended;
      return { bytes: run.program.bytes, seed: run.seed, until: finished ? run.step + 1 : run.step };
    }
  }

  Kospel.RunControls = RunControls;
})(window.Kospel = window.Kospel || {});
