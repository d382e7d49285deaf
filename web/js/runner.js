// Runs programs in Web Workers made from the inlined worker script, so that
// a run never holds up the page. Each run has a worker of its own (a fresh
// one is always kept ready for the next), which stays after the run ends, to
// show the run again at any step and to give its trace, until the next run
// or the next program. A worker of its own checks the program as it is
// typed, without running it; another makes each picture file; another draws
// a lesson's goal and checks a program against it.
/* global KospelWorkerSource */
'use strict';

(function (Kospel) {
  let workerUrl = null;

  function makeWorker() {
    if (!workerUrl) {
      workerUrl = URL.createObjectURL(new Blob([KospelWorkerSource], { type: 'text/javascript' }));
    }
    return new Worker(workerUrl);
  }

  // A lesson's check runs two programs within kospeldiff's limit of 10 s
  // each; a worker that has not answered in far longer is ended.
  const LessonAnswerMs = 60000;

  // A Stop the worker does not answer in this long (it cannot be, as it
  // answers between slices of a few milliseconds) ends the worker itself.
  // The time counts from when the worker has its interpreter: a worker
  // still compiling it (a run asked for at once after another, on a busy
  // machine) is not stuck, and is to answer with the run's trace.
  const StopAnswerMs = 2000;

  // One run in its worker. handlers get the worker's messages: onFrame,
  // onView, onStderr, onWaiting, onPaused, onDone, onStopped, onFailed.
  class RunSession {
    constructor(worker, handlers, id) {
      this.worker = worker;
      this.handlers = handlers;
      this.id = id;          // the run's number, which its worker's messages carry
      this.running = true;   // started, and not finished, failed or stopped
      this.closed = false;
      this.asked = new Map();
      this.nextId = 1;
      this.stopTimer = 0;
      this.stopAsked = false;
      this.ready = !!worker.kospelReady;  // the worker's interpreter has started
      worker.onmessage = (event) => this.take(event.data);
      worker.onerror = (event) => {
        if (this.closed) return;
        this.running = false;
        this.broken = true;
        handlers.onFailed(event.message || 'the worker failed');
      };
      this.broken = false;
    }

    take(m) {
      if (m.type === 'ready') {
        this.worker.kospelReady = true;
        this.ready = true;
        if (this.stopAsked) this.awaitStop();
        return;
      }
      if (this.closed || m.run !== this.id) return;
      const h = this.handlers;
      switch (m.type) {
      case 'frame': h.onFrame(m); break;
      case 'view': h.onView(m); break;
      case 'stderr': h.onStderr(m.text); break;
      case 'waiting': h.onWaiting(m.waiting); break;
      case 'paused': h.onPaused(m.paused, m.reason || ''); break;
      case 'done':
        this.running = false;
        h.onDone(m);
        break;
      case 'stopped':
        clearTimeout(this.stopTimer);
        h.onStopped(m);
        break;
      case 'failed':
        this.running = false;
        this.broken = true;
        h.onFailed(m.text);
        break;
      case 'answer': {
        const resolve = this.asked.get(m.id);
        this.asked.delete(m.id);
        if (resolve) resolve(m);
        break;
      }
      default: break;
      }
    }

    send(message) {
      if (!this.closed) this.worker.postMessage(message);
    }

    // Asks the worker; the promise gets its answer, or null once the worker
    // is gone.
    ask(type, fields) {
      if (this.closed) return Promise.resolve(null);
      const id = this.nextId++;
      return new Promise((resolve) => {
        this.asked.set(id, resolve);
        this.send(Object.assign({ type, id }, fields));
      });
    }

    // The trace up to the step shown: all of it, or its latest part within
    // maxBytes; { bytes, whole }.
    trace(maxBytes) {
      return this.ask('trace', { maxBytes });
    }

    // Ends the run where it stands; the worker stays to show it.
    stop() {
      if (!this.running) return false;
      this.running = false;
      this.send({ type: 'stop' });
      this.stopAsked = true;
      if (this.ready) this.awaitStop();
      return true;
    }

    awaitStop() {
      if (!this.stopTimer && !this.closed) this.stopTimer = setTimeout(() => this.close(), StopAnswerMs);
    }

    close() {
      if (this.closed) return;
      this.retire();
      this.worker.terminate();
    }

    // The session ends, its worker kept for the next run; false when the
    // worker is not to be kept (it has failed, or did not answer a Stop).
    retire() {
      const keep = !this.closed && !this.broken;
      this.closed = true;
      this.running = false;
      clearTimeout(this.stopTimer);
      for (const resolve of this.asked.values()) resolve(null);
      this.asked.clear();
      return keep;
    }
  }

  class Runner {
    // onBroken(text) is told when a worker cannot start the interpreter.
    constructor(onBroken) {
      this.onBroken = onBroken;
      this.broken = null;
      this.session = null;
      this.runs = 0;
      this.spare = this.makeSpare();
      this.checker = null;
      this.checkId = 0;
      this.onChecked = null;
      this.lessons = null;
    }

    makeSpare() {
      const worker = makeWorker();
      const watch = (text) => {
        if (this.broken) return;
        this.broken = text;
        if (this.onBroken) this.onBroken(text);
      };
      worker.onmessage = (event) => {
        if (event.data.type === 'ready') worker.kospelReady = true;
        if (event.data.type === 'failed') watch(event.data.text);
      };
      worker.onerror = (event) => watch(event.message || 'the worker could not start');
      worker.postMessage({ type: 'warm-up' });
      return worker;
    }

    // A run going on (not finished, failed or stopped).
    get running() {
      return this.session !== null && this.session.running;
    }

    // Starts a run of the program's bytes, the run before it ended: in the
    // worker of the run before, which has the interpreter warm, or in the
    // one kept ready. options: delay, paused (paused before its first
    // action), seed (RAND's), breakpoints and runTo (byte ranges of lines
    // in the program). Returns the run's session.
    start(bytes, options, handlers) {
      let worker = null;
      if (this.session) {
        if (this.session.retire()) worker = this.session.worker;
        else this.session.worker.terminate();
        this.session = null;
      }
      if (!worker) {
        worker = this.spare;
        this.spare = this.makeSpare();
      }
      this.runs += 1;
      this.session = new RunSession(worker, handlers, this.runs);
      this.session.send(Object.assign({ type: 'run', source: bytes, run: this.runs }, options));
      return this.session;
    }

    send(message) {
      if (this.session) this.session.send(message);
    }

    setDelay(delay) { this.send({ type: 'speed', delay }); }

    key() { this.send({ type: 'key' }); }

    pause() { this.send({ type: 'pause' }); }

    resume() { this.send({ type: 'resume' }); }

    step() { this.send({ type: 'step' }); }

    runTo(range) { this.send({ type: 'run-to', range }); }

    setBreakpoints(ranges) { this.send({ type: 'breakpoints', ranges }); }

    // The run shown at a step it reached, or at the step Step back goes to:
    // the answer says where it stands then, and whether that is its end.
    seek(step) { return this.session ? this.session.ask('seek', { step }) : Promise.resolve(null); }

    stepBack() { return this.session ? this.session.ask('step-back', {}) : Promise.resolve(null); }

    trace(maxBytes) { return this.session ? this.session.trace(maxBytes) : Promise.resolve(null); }

    // Ends the run going on where it stands; false when none was going on.
    stop() {
      return this.session ? this.session.stop() : false;
    }

    // The session taken away from the runner, which no longer ends it: its
    // owner asks it what it needs, then closes it.
    detach() {
      const session = this.session;
      this.session = null;
      return session;
    }

    // The run and its worker gone.
    close() {
      if (this.session) this.session.close();
      this.session = null;
    }

    // Asks for a check of the program's bytes; onChecked(result) gets only
    // the answer to the latest question.
    check(bytes, onChecked) {
      if (this.broken) return;
      this.checkId += 1;
      this.onChecked = onChecked;
      this.checking().postMessage({ type: 'check', source: bytes, id: this.checkId });
    }

    // The worker that checks and analyses programs, made when first needed.
    checking() {
      if (!this.checker) {
        this.checker = makeWorker();
        this.analyses = new Map();
        this.checker.onmessage = (event) => {
          const m = event.data;
          if (m.type === 'checked' && m.id === this.checkId && this.onChecked) this.onChecked(m);
          if (m.type !== 'analysed') return;
          const resolve = this.analyses.get(m.id);
          this.analyses.delete(m.id);
          if (resolve) resolve(m.analysis);
        };
      }
      return this.checker;
    }

    // What the diagnostics say of the program's bytes, run headless within
    // maxSteps steps (analysis_export.cpp); null when the interpreter is
    // broken.
    analyse(bytes, maxSteps) {
      if (this.broken) return Promise.resolve(null);
      const worker = this.checking();
      this.analysisId = (this.analysisId || 0) + 1;
      const id = -this.analysisId;  // apart from the checks' ids
      return new Promise((resolve) => {
        this.analyses.set(id, resolve);
        worker.postMessage({ type: 'analyse', source: bytes, id, maxSteps });
      });
    }

    // A lesson's goal picture, or the check of a program against the goal
    // ('goal' with { goal }, 'compare' with { goal, answer, require }), in a
    // worker of its own, one question after another; the promise gets the
    // answer, or { failed } when the worker fails or takes far longer than
    // the check's own limits allow (it is then ended, and the next question
    // gets a fresh one).
    lesson(type, fields) {
      if (this.broken) return Promise.resolve({ failed: this.broken });
      if (!this.lessons) {
        const worker = makeWorker();
        const lessons = { worker, asked: new Map(), nextId: 1 };
        const fail = (text) => {
          worker.terminate();
          if (this.lessons === lessons) this.lessons = null;
          for (const [, question] of lessons.asked) {
            clearTimeout(question.timer);
            question.resolve({ failed: text });
          }
          lessons.asked.clear();
        };
        worker.onmessage = (event) => {
          const m = event.data;
          if (m.type === 'failed') fail(m.text);
          const question = lessons.asked.get(m.id);
          if (!question || (m.type !== 'goal' && m.type !== 'compared')) return;
          lessons.asked.delete(m.id);
          clearTimeout(question.timer);
          question.resolve(m);
        };
        worker.onerror = (event) => fail(event.message || 'the worker failed');
        lessons.fail = fail;
        this.lessons = lessons;
      }
      const lessons = this.lessons;
      const id = lessons.nextId++;
      return new Promise((resolve) => {
        const timer = setTimeout(() => lessons.fail('the check did not answer'), LessonAnswerMs);
        lessons.asked.set(id, { resolve, timer });
        lessons.worker.postMessage(Object.assign({ type, id }, fields));
      });
    }

    // Makes an SVG or GIF file ('svg', 'gif') of the program's run with
    // RAND's seed: up to the step until, or (until null) to its end, at
    // most a limit of steps; in a worker of its own, which cancel() ends.
    // onProgress(steps, until) is told how far it has come; onDone gets the
    // answer: status (0, 1, 'limit' or 'cancelled'), bytes, message, steps.
    picture(bytes, kind, seed, until, onProgress, onDone) {
      const worker = makeWorker();
      let over = false;
      const end = (answer) => {
        if (over) return;
        over = true;
        worker.terminate();
        onDone(answer);
      };
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.type === 'picture-progress') onProgress(m.steps, m.until);
        else if (m.type === 'picture') end(m);
        else if (m.type === 'failed') end({ status: 1, message: m.text });
      };
      worker.onerror = (event) => end({ status: 1, message: event.message || 'the worker failed' });
      worker.postMessage({ type: 'picture', source: bytes, kind, seed, until });
      return { cancel: () => end({ status: 'cancelled' }) };
    }
  }

  Kospel.Runner = Runner;
})(window.Kospel = window.Kospel || {});
