// The first-steps tour: short lessons (KospelLessons, bundled from
// web/lessons/), each a goal picture drawn by the interpreter from the
// lesson's goal program, a short explanation, a starting program and a
// hint, and a check that compares the learner's program with the goal by
// kospeldiff's rules, in the page's module (goal_check.h), giving
// kospeldiff's reasons and its picture of differences when they differ.
// Where the learner is and what they have passed is kept in the browser.
'use strict';

(function (Kospel) {
  const ProgressKey = 'kospel.lessons';
  const Results = ['pass', 'fail', 'error', 'timeout'];

  const bytesOf = (string) => new TextEncoder().encode(string);

  // A picture of colour indices with its 16 colours, or of RGB, onto a
  // canvas of its size.
  function paint(canvas, width, height, pixel) {
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    for (let i = 0; i < width * height; i++) {
      const [r, g, b] = pixel(i);
      image.data[4 * i] = r;
      image.data[4 * i + 1] = g;
      image.data[4 * i + 2] = b;
      image.data[4 * i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }

  // Inline code in a lesson's words stands between backquotes.
  function words(element, sentence) {
    element.textContent = '';
    sentence.split('`').forEach((part, i) => {
      if (part === '') return;
      if (i % 2 === 1) {
        const code = document.createElement('code');
        code.textContent = part;
        element.append(code);
      } else {
        element.append(part);
      }
    });
  }

  class LessonTour {
    // elements: list (a select), title, count, goalPicture, goal, explanation, start,
    // hint, check, verdict, differences (a figure holding a canvas),
    // previous, next. options: lessons, runner, storage (localStorage, or
    // null), program() (the editor's text), useProgram(text, lesson) (puts
    // a lesson's starting program into the editor, when the learner
    // agrees).
    constructor(elements, options) {
      this.e = elements;
      this.options = options;
      this.lessons = options.lessons;
      this.progress = this.load();
      this.index = Math.max(0, this.lessons.findIndex((l) => l.id === this.progress.lesson));
      this.asked = 0;  // the latest question, so that an answer to an older one is dropped
      this.renderList();
      elements.list.addEventListener('change', () => this.show(Number(elements.list.value)));
      elements.previous.addEventListener('click', () => this.show(this.index - 1));
      elements.next.addEventListener('click', () => this.show(this.index + 1));
      elements.start.addEventListener('click', () => this.options.useProgram(this.lesson.start, this.lesson));
      elements.check.addEventListener('click', () => this.check());
    }

    get lesson() { return this.lessons[this.index]; }

    load() {
      try {
        const kept = JSON.parse(this.options.storage.getItem(ProgressKey));
        if (kept && Array.isArray(kept.passed)) return kept;
      } catch (error) {
        // Nothing kept, or the browser refuses its storage: a fresh start.
      }
      return { lesson: '', passed: [] };
    }

    keep() {
      try {
        if (this.options.storage) this.options.storage.setItem(ProgressKey, JSON.stringify(this.progress));
      } catch (error) {
        // Full or refused: the progress lasts as long as the page.
      }
    }

    // The lessons to choose from, a passed one marked so in words.
    renderList() {
      const list = this.e.list;
      list.textContent = '';
      this.lessons.forEach((lesson, i) => {
        const option = document.createElement('option');
        option.value = String(i);
        const passed = this.progress.passed.includes(lesson.id);
        option.textContent = `${i + 1}. ${lesson.title}${passed ? ' (passed)' : ''}`;
        list.append(option);
      });
      list.value = String(this.index);
    }

    // Shows a lesson: its words, its goal drawn, no verdict yet.
    show(index) {
      if (index < 0 || index >= this.lessons.length) return;
      this.index = index;
      this.asked++;
      const lesson = this.lesson;
      this.progress.lesson = lesson.id;
      this.keep();
      this.renderList();
      const e = this.e;
      e.title.textContent = lesson.title;
      e.count.textContent = `Lesson ${index + 1} of ${this.lessons.length}`;
      words(e.goal, lesson.goal);
      e.explanation.textContent = '';
      for (const paragraph of lesson.explanation) {
        const p = document.createElement('p');
        words(p, paragraph);
        e.explanation.append(p);
      }
      words(e.hint, lesson.hint);
      e.hint.closest('details').open = false;
      e.previous.disabled = index === 0;
      e.next.disabled = index === this.lessons.length - 1;
      this.verdict('', '');
      e.goalPicture.setAttribute('aria-label', `The goal: ${lesson.goal.replace(/`/g, '')}`);
      e.goalPicture.dataset.drawn = '';
      const asked = this.asked;
      this.options.runner.lesson('goal', { goal: bytesOf(lesson.program) }).then((answer) => {
        if (asked !== this.asked) return;
        if (answer.failed || answer.status !== 0) {
          this.verdict('problem', `The goal cannot be drawn: ${answer.failed || answer.problem}.`);
          return;
        }
        const { pixels, palette } = answer;
        paint(e.goalPicture, answer.width, answer.height, (i) => {
          const c = 3 * (pixels[i] & 0x0f);
          return [palette[c], palette[c + 1], palette[c + 2]];
        });
        e.goalPicture.dataset.drawn = lesson.id;
      });
    }

    // The verdict's words: how it came out, and kospeldiff's reasons.
    verdict(result, reasons) {
      const e = this.e;
      e.verdict.textContent = '';
      e.verdict.dataset.result = result;
      e.differences.hidden = true;
      if (result === '') return;
      const head = document.createElement('strong');
      if (result === 'pass') {
        head.textContent = this.index === this.lessons.length - 1
          ? 'Well done: your picture is the goal. That was the last lesson.'
          : 'Well done: your picture is the goal. On to the next lesson!';
        e.verdict.append(head);
        return;
      }
      if (result === 'problem') {
        head.textContent = reasons;
        e.verdict.append(head);
        return;
      }
      head.textContent = 'Not yet:';
      const why = document.createElement('span');
      why.className = 'lesson-reasons';
      why.textContent = reasons;
      e.verdict.append(head, ' ', why);
    }

    // Checks the editor's program against the lesson's goal.
    check() {
      const lesson = this.lesson;
      const e = this.e;
      // While a check goes on, the button says so but keeps the focus (a
      // disabled button would drop it to the page); a second click waits.
      if (e.check.getAttribute('aria-disabled') === 'true') return;
      const asked = ++this.asked;
      e.check.setAttribute('aria-disabled', 'true');
      this.verdict('', '');
      e.verdict.textContent = 'Checking…';
      this.options.runner.lesson('compare', {
        goal: bytesOf(lesson.program), answer: bytesOf(this.options.program()), require: lesson.require,
      }).then((answer) => {
        e.check.removeAttribute('aria-disabled');
        if (asked !== this.asked) return;
        if (answer.failed || answer.result < 0) {
          this.verdict('problem', `The check could not be made: ${answer.failed || answer.problem}.`);
          return;
        }
        const result = Results[answer.result];
        this.verdict(result, answer.reasons);
        if (result === 'pass') {
          if (!this.progress.passed.includes(lesson.id)) this.progress.passed.push(lesson.id);
          this.keep();
          this.renderList();
          return;
        }
        if (answer.differences) {
          const rgb = answer.differences;
          paint(e.differences.querySelector('canvas'), answer.width, answer.height,
            (i) => [rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]]);
          e.differences.hidden = false;
        }
      });
    }
  }

  Kospel.LessonTour = LessonTour;
})(window.Kospel = window.Kospel || {});
