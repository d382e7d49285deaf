// Runs programs in a Web Worker made from the inlined worker script, so that
// a run never holds up the page. A run that must end early is ended by
// terminating its worker; a fresh worker is always kept ready for the next.
// A worker of its own checks the program as it is typed, without running it.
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

  class Runner {
    // onBroken(text) is told when a worker cannot start the interpreter.
    constructor(onBroken) {
      this.onBroken = onBroken;
      this.broken = null;
      this.worker = null;
      this.spare = this.makeSpare();
      this.checker = null;
      this.checkId = 0;
      this.onChecked = null;
    }

    makeSpare() {
      const worker = makeWorker();
      const watch = (text) => {
        if (this.broken) return;
        this.broken = text;
        if (this.onBroken) this.onBroken(text);
      };
      worker.onmessage = (event) => {
        if (event.data.type === 'failed') watch(event.data.text);
      };
      worker.onerror = (event) => watch(event.message || 'the worker could not start');
      return worker;
    }

    get running() {
      return this.worker !== null;
    }

    // Starts a run of the program's bytes, paused before its first action
    // when paused is set. The handlers get the worker's messages: onFrame,
    // onTrace, onStderr, onWaiting, onPaused, onDone, onFailed.
    start(bytes, delay, paused, handlers) {
      this.stop();
      const worker = this.spare;
      this.spare = this.makeSpare();
      this.worker = worker;
      worker.onmessage = (event) => {
        if (this.worker !== worker) return;
        const m = event.data;
        switch (m.type) {
        case 'frame': handlers.onFrame(m); break;
        case 'trace': handlers.onTrace(m.bytes); break;
        case 'stderr': handlers.onStderr(m.text); break;
        case 'waiting': handlers.onWaiting(m.waiting); break;
        case 'paused': handlers.onPaused(m.paused); break;
        case 'done':
          this.finish();
          handlers.onDone(m);
          break;
        case 'failed':
          this.finish();
          handlers.onFailed(m.text);
          break;
        default: break;
        }
      };
      worker.onerror = (event) => {
        if (this.worker !== worker) return;
        this.finish();
        handlers.onFailed(event.message || 'the worker failed');
      };
      worker.postMessage({ type: 'run', source: bytes, delay, paused });
    }

    send(message) {
      if (this.worker) this.worker.postMessage(message);
    }

    setDelay(delay) { this.send({ type: 'speed', delay }); }

    key() { this.send({ type: 'key' }); }

    pause() { this.send({ type: 'pause' }); }

    resume() { this.send({ type: 'resume' }); }

    step() { this.send({ type: 'step' }); }

    // Asks for a check of the program's bytes; onChecked(result) gets only
    // the answer to the latest question.
    check(bytes, onChecked) {
      if (this.broken) return;
      if (!this.checker) {
        this.checker = makeWorker();
        this.checker.onmessage = (event) => {
          const m = event.data;
          if (m.type === 'checked' && m.id === this.checkId && this.onChecked) this.onChecked(m);
        };
      }
      this.checkId += 1;
      this.onChecked = onChecked;
      this.checker.postMessage({ type: 'check', source: bytes, id: this.checkId });
    }

    // Runs the program once more, at once, in a worker of its own, into an
    // SVG or GIF ('svg', 'gif'); onDone gets the worker's answer: status,
    // bytes, message.
    picture(bytes, kind, onDone) {
      const worker = makeWorker();
      worker.onmessage = (event) => {
        if (event.data.type !== 'picture' && event.data.type !== 'failed') return;
        worker.terminate();
        onDone(event.data.type === 'picture' ? event.data : { status: 1, message: event.data.text });
      };
      worker.postMessage({ type: 'picture', source: bytes, kind });
    }

    // Ends the run at once, wherever it is.
    stop() {
      if (!this.worker) return false;
      this.finish();
      return true;
    }

    finish() {
      this.worker.terminate();
      this.worker = null;
    }
  }

  Kospel.Runner = Runner;
})(window.Kospel = window.Kospel || {});
