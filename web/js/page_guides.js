// Help and the lessons: a panel under the picture, one at a time, opened
// from under the program, each with its Close. page is the playground's
// parts (playground.js); fitPage lays the page out again once a panel opens
// or closes; cursorCommand the command at the editor's cursor, which Help
// opens at.
/* global KospelManual, KospelLessons */
'use strict';

(function (Kospel) {
  const $ = (id) => document.getElementById(id);

  class PageGuides {
    constructor(page, controls, fitPage, cursorCommand) {
      const { editor, sources, runner } = page;
      this.fitPage = fitPage;
      this.cursorCommand = cursorCommand;
      this.help = new Kospel.CommandHelp({ find: $('help-find'), count: $('help-count'), list: $('help-list') }, {
        manual: KospelManual,
        manualAddress: Kospel.RunResults.ManualAddress,
        insert: (word) => {
          if (controls.inRun()) return false;
          editor.insertWord(word);
          return true;
        },
      });
      this.tour = new Kospel.LessonTour({
        list: $('lesson-list'), title: $('lesson-title'), count: $('lesson-count'),
        goalPicture: $('lesson-goal-picture'), goal: $('lesson-goal'), explanation: $('lesson-explanation'),
        start: $('lesson-start'), hint: $('lesson-hint'), check: $('lesson-check'), verdict: $('lesson-verdict'),
        differences: $('lesson-differences'), previous: $('lesson-previous'), next: $('lesson-next'),
      }, {
        lessons: typeof KospelLessons !== 'undefined' ? KospelLessons : [],
        runner,
        storage: Kospel.storageOf('localStorage'),
        program: () => editor.text,
        useProgram: (text, lesson) => {
          if (text !== editor.text && sources.mayReplace(`the starting program of the lesson "${lesson.title}"`)) {
            sources.open(text, lesson.id + '.kos');
          }
        },
      });
      this.guides = { help: [$('help'), $('open-help')], lessons: [$('lessons'), $('open-lessons')] };
      // A page built without its lessons offers none.
      $('open-lessons').hidden = this.tour.lessons.length === 0;
      this.tourShown = false;
      for (const [key, [panel, opener]] of Object.entries(this.guides)) {
        opener.addEventListener('click', () => this.show(panel.hidden ? key : null));
        $('close-' + key).addEventListener('click', () => {
          this.show(null);
          opener.focus();
        });
      }
    }

    // Opens the panel named (closing the other), or closes both for null.
    show(name) {
      for (const [key, [panel, opener]] of Object.entries(this.guides)) {
        panel.hidden = key !== name;
        opener.setAttribute('aria-expanded', String(key === name));
      }
      this.fitPage();
      if (name === null) return;
      if (name === 'lessons' && !this.tourShown) {
        this.tourShown = true;
        this.tour.show(this.tour.index);
      }
      this.guides[name][0].scrollIntoView({ block: 'nearest' });
      // Help's search box takes the focus; in the lessons the panel's head,
      // from which Tab reaches Close and the list of lessons.
      (name === 'help' ? $('help-find') : $('lessons-head')).focus({ preventScroll: true });
      if (name === 'help') this.help.markCommand(this.cursorCommand());
    }
  }

  Kospel.PageGuides = PageGuides;
})(window.Kospel = window.Kospel || {});
