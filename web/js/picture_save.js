// Save SVG and Save GIF: the run on the screen as a vector picture or as an
// animation of the drawing. It is replayed with its own seed up to the step
// shown, in a worker of its own, so the file holds what the screen shows,
// RAND's numbers and all; a program not run yet is run to its end, within
// a limit of steps. How far it has come is told as it goes, and Cancel ends
// it.
'use strict';

(function (Kospel) {
  const Names = { svg: 'SVG', gif: 'GIF' };
  const Types = { svg: 'image/svg+xml', gif: 'image/gif' };
  const number = (n) => n.toLocaleString('en-US');

  class PictureSaver {
    // elements: box (shown while saving), words, cancel, buttons (the Save
    // buttons); say(words) puts a sentence in the page's status line;
    // download(blob, name) offers the file.
    constructor(runner, elements, say, download) {
      this.runner = runner;
      this.e = elements;
      this.say = say;
      this.download = download;
      this.job = null;
      this.e.cancel.addEventListener('click', () => {
        if (this.job) this.job.cancel();
      });
    }

    get saving() {
      return this.job !== null;
    }

    // what: { bytes, seed, until } of the run shown (until: the step, or
    // null to its end), or of a program to run to its end.
    save(kind, what) {
      if (this.job) return;
      const name = Names[kind];
      const tell = (steps, until) => {
        this.e.words.textContent = until && what.until !== null
          ? `Saving the ${name}: step ${number(steps)} of ${number(what.until)}…`
          : `Saving the ${name}: ${number(steps)} steps so far…`;
      };
      this.e.words.textContent = `Saving the ${name}…`;
      this.e.box.hidden = false;
      for (const button of this.e.buttons) button.disabled = true;
      this.job = this.runner.picture(what.bytes, kind, what.seed, what.until, tell, (answer) => {
        this.job = null;
        this.e.box.hidden = true;
        for (const button of this.e.buttons) button.disabled = false;
        if (answer.status === 0) {
          this.download(new Blob([answer.bytes], { type: Types[kind] }), 'kospel.' + kind);
        } else if (answer.status === 'cancelled') {
          this.say(`Saving the ${name} was cancelled.`);
        } else if (answer.status === 'too-far') {
          this.say(`No ${name}: the picture shown is ${number(what.until)} steps into its run, and a picture file ` +
            `is made of at most ${number(answer.steps)}. Save PNG keeps the picture as it is.`);
        } else if (answer.status === 'limit') {
          this.say(`No ${name}: the program had not ended after ${number(answer.steps)} steps. ` +
            'Run it, then Pause or Stop it where the picture is to be saved, and save it then.');
        } else {
          this.say(`No ${name}: ${answer.message}`);
        }
      });
    }
  }

  Kospel.PictureSaver = PictureSaver;
})(window.Kospel = window.Kospel || {});
