// Runs programs in a Web Worker made from the inlined worker script, so that
// a run never holds up the page. A run that must end early is ended by
// terminating its worker; a fresh worker is always kept ready for the next.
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
    constructor() {
      this.spare = makeWorker();
      this.worker = null;
    }

    get running() {
      return this.worker !== null;
    }

    // Starts a run of the program's bytes. The handlers get the worker's
    // messages: onFrame, onTrace, onStderr, onWaiting, onDone, onFailed.
    start(bytes, delay, handlers) {
      this.stop();
      const worker = this.spare;
      this.spare = makeWorker();
      this.worker = worker;
      worker.onmessage = (event) => {
        if (this.worker !== worker) return;
        const m = event.data;
        switch (m.type) {
        case 'frame': handlers.onFrame(m); break;
        case 'trace': handlers.onTrace(m.text); break;
        case 'stderr': handlers.onStderr(m.text); break;
        case 'waiting': handlers.onWaiting(m.waiting); break;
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
      worker.postMessage({ type: 'run', source: bytes, delay });
    }

    setDelay(delay) {
      if (this.worker) this.worker.postMessage({ type: 'speed', delay });
    }

    key() {
      if (this.worker) this.worker.postMessage({ type: 'key' });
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
