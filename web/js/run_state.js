// The run where it stands, beside the program: its variables, with what the
// last step did to each standing out; the subroutine calls open; the turtle;
// and the timeline, which shows the step among those the run has reached
// and moves the run to any of them (the worker shows it as it was then).
'use strict';

(function (Kospel) {
  const Changes = ['', 'changed', 'new'];
  const number = (n) => n.toLocaleString('en-US');

  class RunState {
    // elements: variables (a table), calls (a list), turtle (a line),
    // timeline (a range input) and its words; seek(step) moves the run and
    // returns a promise that settles once it is there.
    constructor(elements, seek) {
      this.e = elements;
      this.seek = seek;
      this.seeking = false;
      this.wanted = null;   // a step asked for while another move was on its way
      this.e.timeline.addEventListener('input', () => this.move(Number(this.e.timeline.value)));
      this.clear();
    }

    clear() {
      this.e.variables.tBodies[0].textContent = '';
      this.e.calls.textContent = '';
      this.e.turtle.textContent = '';
      this.showStep(0, 0, false, 'no run yet');
    }

    // The timeline at step of horizon; enabled when the run can be moved.
    showStep(step, horizon, enabled, words) {
      const t = this.e.timeline;
      t.max = String(horizon);
      if (!this.seeking && this.wanted === null) t.value = String(step);
      t.disabled = !enabled;
      const text = words || `step ${number(step)} of ${number(horizon)}`;
      t.setAttribute('aria-valuetext', text);
      this.e.timelineWords.textContent = text;
    }

    // Moves the run to the step; while a move is on its way, only the latest
    // step asked for is gone to after it.
    move(step) {
      if (this.seeking) {
        this.wanted = step;
        return;
      }
      this.seeking = true;
      this.seek(step).then(() => {
        this.seeking = false;
        const next = this.wanted;
        this.wanted = null;
        if (next !== null && next !== step) this.move(next);
      });
    }

    // What the worker tells of the run (worker_run.js postView); program:
    // the ProgramText run, lineOf(index) the line of a character of it.
    show(view, program, lineOf, turtle) {
      const body = this.e.variables.tBodies[0];
      const rows = [];
      for (const v of view.variables) {
        const row = document.createElement('tr');
        if (v.changed) row.className = 'changed';
        const name = document.createElement('th');
        name.scope = 'row';
        name.textContent = v.name;
        row.appendChild(name);
        for (const text of [String(v.value), Changes[v.changed]]) {
          const cell = document.createElement('td');
          cell.textContent = text;
          row.appendChild(cell);
        }
        rows.push(row);
      }
      if (rows.length === 0) {
        const row = document.createElement('tr');
        const cell = document.createElement('td');
        cell.colSpan = 3;
        cell.className = 'none';
        cell.textContent = 'No variables yet';
        row.appendChild(cell);
        rows.push(row);
      }
      body.replaceChildren(...rows);

      const calls = view.calls.map((call) => {
        const item = document.createElement('li');
        const range = program.charRange(call.range);
        item.textContent = range
          ? `${program.string.slice(range[0], range[1])}, called on line ${lineOf(range[0])}` : 'a subroutine';
        return item;
      });
      if (calls.length === 0) {
        const item = document.createElement('li');
        item.className = 'none';
        item.textContent = 'No subroutine running';
        calls.push(item);
      }
      this.e.calls.replaceChildren(...calls);
      if (turtle) {
        this.e.turtle.textContent = `Turtle at x ${turtle.x}, y ${turtle.y}, heading ${turtle.heading}, ` +
          `pen ${turtle.penDown ? 'down' : 'up'}; drawing colour ${view.colour}`;
      }
    }
  }

  Kospel.RunState = RunState;
})(window.Kospel = window.Kospel || {});
