// The Help panel: the command reference, from the manual as the build
// bundled it (KospelManual): every command with its operands and effect in
// the groups of the manual's sections, how a program is built (comments,
// subroutines, conditionals, loops, the operators), and the colours with
// their numbers. Everything is shown, nothing waits for a pointer to rest on
// it, so a touch screen has all of it; a command is found by its name or by
// what it does, and Insert puts it into the program at the cursor.
'use strict';

(function (Kospel) {
  const text = (tag, words, className) => {
    const element = document.createElement(tag);
    if (words) element.textContent = words;
    if (className) element.className = className;
    return element;
  };

  class CommandHelp {
    // elements: find (the search box), count (what it found), list (where
    // the reference goes). options: manual (KospelManual), manualAddress,
    // insert(word), which puts a command in and says whether it could.
    constructor(elements, options) {
      this.e = elements;
      this.options = options;
      this.items = [];  // { element, words, group }
      this.render();
      elements.find.addEventListener('input', () => this.filter(elements.find.value));
    }

    link(section, words) {
      const a = text('a', words);
      a.href = `${this.options.manualAddress}#${section}`;
      a.target = '_blank';
      a.rel = 'noopener';
      return a;
    }

    // One part of the reference: a heading and its entries, each found by
    // its words.
    part(title, className) {
      const section = text('section', '', 'help-part ' + (className || ''));
      section.append(text('h3', title));
      const list = text('ul', '', 'help-entries');
      section.append(list);
      this.e.list.append(section);
      return { section, list, items: [] };
    }

    entry(part, element, words) {
      part.list.append(element);
      const item = { element, words: words.toLowerCase(), part };
      part.items.push(item);
      this.items.push(item);
    }

    render() {
      const manual = this.options.manual;
      this.e.list.textContent = '';
      for (const group of manual.groups) {
        const part = this.part(group.title, 'help-commands');
        for (const name of group.commands) {
          const help = manual.commands[name];
          const li = text('li', '', 'help-command');
          li.dataset.command = name;
          const head = text('p', '', 'help-head');
          head.append(text('code', help.operands ? `${name} ${help.operands}` : name));
          const insert = text('button', 'Insert', 'help-insert');
          insert.type = 'button';
          insert.setAttribute('aria-label', `Insert ${name}`);
          insert.addEventListener('click', () => {
            if (!this.options.insert(name)) this.say('The program is running: stop it to change the program.');
          });
          head.append(' ', insert);
          const effect = text('p', help.effect, 'help-effect');
          effect.append(' ', this.link(help.section, `${name} in the manual`));
          li.append(head, effect);
          this.entry(part, li, `${name} ${help.operands} ${help.effect} ${group.title}`);
        }
      }
      const built = this.part('How a program is built', 'help-structures');
      for (const s of manual.structures) {
        const li = text('li', '', 'help-structure');
        li.append(text('p', s.title, 'help-title'));
        const said = text('p', s.text + (s.form ? ':' : ''), 'help-effect');
        li.append(said);
        if (s.form) li.append(text('pre', s.form, 'help-form'));
        const more = text('p', '', 'help-more');
        more.append(this.link(s.section, `${s.title} in the manual`));
        li.append(more);
        this.entry(built, li, `${s.title} ${s.text} ${s.form}`);
      }
      const operators = text('li', '', 'help-structure');
      operators.append(text('p', 'Operators of a condition', 'help-title'));
      const table = text('table', '', 'help-table');
      for (const o of manual.operators) {
        const row = text('tr');
        row.append(text('th', o.operator), text('td', o.meaning));
        table.append(row);
      }
      operators.append(table);
      this.entry(built, operators, 'operators condition ' + manual.operators.map((o) => `${o.operator} ${o.meaning}`).join(' '));
      const colours = this.part('Colours', 'help-colours');
      for (const c of manual.colours) {
        const li = text('li', '', 'help-colour');
        li.append(text('code', String(c.number)), ' ', c.name);
        this.entry(colours, li, `colour color ${c.number} ${c.name} fg bg`);
      }
      this.filter('');
    }

    say(words) {
      this.e.count.textContent = words;
    }

    // Shows the entries whose words hold every word of the query, and the
    // parts that have any.
    filter(query) {
      const words = query.toLowerCase().split(/\s+/).filter((w) => w !== '');
      let commands = 0;
      let shown = 0;
      for (const item of this.items) {
        const match = words.every((w) => item.words.includes(w));
        item.element.hidden = !match;
        if (match) {
          shown++;
          if (item.element.classList.contains('help-command')) commands++;
        }
      }
      for (const part of new Set(this.items.map((i) => i.part))) {
        part.section.hidden = part.items.every((i) => i.element.hidden);
      }
      if (words.length === 0) this.say('');
      else if (shown === 0) this.say(`Nothing matches "${query.trim()}".`);
      else if (commands === 0) this.say(`No command for "${query.trim()}"; what else matches is below.`);
      else this.say(`${commands === 1 ? '1 command' : `${commands} commands`} for "${query.trim()}".`);
    }

    // Marks the entry of the command at the cursor, if any, and brings it
    // into view: Help opens where the learner is in the program.
    markCommand(name) {
      for (const item of this.items) {
        const here = !!name && item.element.dataset.command === name;
        item.element.classList.toggle('at-cursor', here);
        if (here && !item.element.hidden) item.element.scrollIntoView({ block: 'center' });
      }
    }
  }

  Kospel.CommandHelp = CommandHelp;
})(window.Kospel = window.Kospel || {});
