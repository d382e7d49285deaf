// What the page shows of a run's results besides the picture: the trace's
// last lines, what the run wrote to the standard error stream, the action
// being run marked in the editor, the error in a sentence with the page's
// help, and the picture told in words. page is the playground's parts
// (playground.js): the editor, the screen's view, the runner, the run.
/* global KospelTables, KospelManual */
'use strict';

(function (Kospel) {
  const $ = (id) => document.getElementById(id);

  // From this pause on, the action being run is marked in the editor.
  const MarkingDelay = 20;
  const ManualAddress = 'dist/manual.html';

  class RunResults {
    constructor(page) {
      this.page = page;
      // The trace's view waiting for the next frame, and the one the panel
      // shows with when it was drawn.
      this.traceShown = null;
      this.traceScheduled = false;
      this.traceDrawn = { view: null, at: 0 };
      this.pendingMark = null;
      this.markScheduled = false;
    }

    // The trace's last lines where the run stands, as the worker replayed
    // them: shown in the next frame, only the latest of those that came
    // before it.
    renderTrace(view) {
      this.traceShown = view;
      if (this.traceScheduled) return;
      this.traceScheduled = true;
      requestAnimationFrame(() => {
        this.traceScheduled = false;
        const v = this.traceShown;
        const run = this.page.run;
        $('trace').textContent = v ? v.trace : '';
        $('trace').scrollTop = $('trace').scrollHeight;
        this.traceDrawn = { view: v, at: performance.now() };
        if (run.result && v && v.ended) run.result.traceShownMs = performance.now() - run.started;
        $('trace-note').textContent = v && !v.traceWhole
          ? `the last lines up to step ${v.step.toLocaleString('en-US')}; Save trace has all of it` : '';
      });
    }

    // The end's view comes just before its result, and its trace may have
    // been drawn already, in a frame between the two: when it was.
    endTraceDrawnAt() {
      const drawn = this.traceDrawn;
      return drawn.view && drawn.view === this.traceShown && this.traceShown.ended && !this.traceScheduled
        ? drawn.at : null;
    }

    // What the run wrote to standard error besides its message (the reports
    // of the maths functions).
    renderStderr() {
      $('stderr').textContent = this.page.run.stderr;
    }

    // Whether the speed marks each action as it runs.
    static marksAt(delay) {
      return delay >= MarkingDelay;
    }

    // The action being run, to the end of the token it ends in: the start of
    // a run, before its first action, is a place with no length, which marks
    // the whole token there.
    markRunning(frame, delay) {
      const { run, runner, editor } = this.page;
      if ((!RunResults.marksAt(delay) && !run.paused) || !frame.mark.range) return;
      this.pendingMark = run.program.charRange(frame.mark.range);
      if (this.pendingMark) this.pendingMark[1] = run.program.tokenEnd(this.pendingMark[1]);
      if (this.markScheduled) return;
      this.markScheduled = true;
      requestAnimationFrame(() => {
        this.markScheduled = false;
        if (runner.session && (runner.running || run.paused)) editor.setMark('running', this.pendingMark);
      });
    }

    // "Line 3, column 1: Command 'JUMP' not found".
    placeSentence(range, message) {
      if (!range) return message;
      const { line, column } = this.page.editor.lineColumn(range[0]);
      return `Line ${line}, column ${column}: ${message}`;
    }

    // The error in a sentence with its place, and below it the page's help:
    // a guess at what was meant, the manual's cause and fix, and its link.
    showError(range, message, explained) {
      $('error-place').textContent = this.placeSentence(range, message);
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
      if (range) this.page.editor.setMark('error', range);
      requestAnimationFrame(() => $('error-box').scrollIntoView({ block: 'nearest' }));
    }

    // The error of a run that ended with one, explained for the program run.
    explain(result) {
      const program = this.page.run.program;
      return Kospel.explainError(program.string, program.charRange(result.range), result.message,
        KospelTables, KospelManual);
    }

    // The diagnostics' words on the run that has ended or was stopped, in a
    // learner's words beside the exact message: the explanations of its
    // error in the error box; those of what it ran to a quiet end (an opener
    // never closed) and of what it did (a variable that stays as it was in
    // an endless loop, a count that wraps) where the status is.
    showExplanations(analysis) {
      const sentences = (d) => d.explanations.map((e) => Kospel.explanationText(e));
      const errors = analysis.diagnostics.filter((d) => d.severity === 'error');
      const others = analysis.diagnostics.filter((d) => d.severity !== 'error');
      const list = $('error-explained');
      list.textContent = '';
      const told = $('error-help').textContent;
      for (const sentence of errors.flatMap(sentences)) {
        if (told.includes(sentence)) continue;
        const item = document.createElement('li');
        item.textContent = sentence;
        list.append(item);
      }
      $('run-explained').textContent = [...new Set(others.flatMap(sentences))].join(' ');
    }

    describePicture(head) {
      $('screen').setAttribute('aria-label', head + this.page.view.describe());
    }

    clear() {
      const { run, runState, editor, view } = this.page;
      run.stderr = '';
      run.result = null;
      run.view = null;
      run.analysis = null;
      run.step = 0;
      run.horizon = 0;
      this.renderTrace(null);
      runState.clear();
      this.renderStderr();
      $('error-box').classList.remove('shown');
      $('error-place').textContent = '';
      $('error-help').textContent = '';
      $('error-explained').textContent = '';
      $('run-explained').textContent = '';
      document.body.classList.remove('failed');
      editor.setMark('error', null);
      editor.setMark('running', null);
      view.clear();
      $('screen').setAttribute('aria-label', 'The picture: not drawn yet');
    }
  }

  // An explanation's sentence in the learner's language, from its row's id
  // and arguments (numbers as numbers, for the rows that count); the
  // English the diagnostics made, for a row the page has no words for.
  Kospel.explanationText = (explanation) => {
    const key = 'explain.' + explanation.id;
    if (!window.KospelWords.has(key)) return explanation.text;
    const args = {};
    for (const [name, value] of Object.entries(explanation.args)) {
      args[name] = /^-?\d+$/.test(value) ? Number(value) : value;
    }
    return window.KospelWords.words(key, args);
  };

  RunResults.ManualAddress = ManualAddress;
  Kospel.RunResults = RunResults;
})(window.Kospel = window.Kospel || {});
