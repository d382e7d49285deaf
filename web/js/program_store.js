// The programs kept in the browser: a slot for each tab, so that two tabs
// never write over each other's work, and every program a closed tab left is
// still there to open. A tab knows its slot through its session storage,
// which a reload keeps and a new tab does not have; a new tab starts with the
// program changed last in any tab. A duplicated tab comes with a copy of the
// session storage, and so with the same slot: the first write of either tells
// the other (the storage event), which then moves to a slot of its own.
'use strict';

(function (Kospel) {
  const SlotPrefix = 'kospel.slot.';
  const TabKey = 'kospel.tab';
  // What the page kept before it had slots: one program for all tabs.
  const OldProgram = 'kospel.program';
  const OldBaseline = 'kospel.baseline';
  // Programs kept at most; the oldest go first, and a copy of a newer one
  // (a reload, a tab opened on the same program) is no program of its own.
  const MaxSlots = 20;

  function newId() {
    return Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
  }

  class ProgramStore {
    // local: where programs are kept (localStorage), session: this tab's own
    // (sessionStorage); either may be null where the browser refuses them.
    constructor(local, session) {
      this.local = local;
      this.session = session;
      this.writer = newId();  // tells this page's writes from those of a duplicate
      this.last = null;       // what this tab saved last
      this.onMoved = null;
      this.tab = this.read(session, TabKey) || newId();
      this.write(session, TabKey, this.tab);
      if (local && typeof window !== 'undefined') {
        window.addEventListener('storage', (event) => {
          if (event.key !== SlotPrefix + this.tab || event.newValue === null) return;
          const slot = this.parse(event.newValue);
          if (slot && slot.writer !== this.writer) this.move();
        });
      }
    }

    read(storage, key) {
      try {
        return storage ? storage.getItem(key) : null;
      } catch (error) {
        return null;
      }
    }

    write(storage, key, value) {
      try {
        if (storage) storage.setItem(key, value);
        return true;
      } catch (error) {
        return false;  // full or refused: the program stays in the editor
      }
    }

    remove(key) {
      try {
        if (this.local) this.local.removeItem(key);
      } catch (error) {
        // Refused: left as it is.
      }
    }

    parse(json) {
      try {
        const slot = JSON.parse(json);
        return slot && typeof slot.text === 'string' ? slot : null;
      } catch (error) {
        return null;
      }
    }

    // Every slot kept, newest first: { id, text, baseline, name, time }.
    slots() {
      const slots = [];
      if (!this.local) return slots;
      let keys = [];
      try {
        for (let i = 0; i < this.local.length; i++) keys.push(this.local.key(i));
      } catch (error) {
        keys = [];
      }
      for (const key of keys) {
        if (!key || !key.startsWith(SlotPrefix)) continue;
        const slot = this.parse(this.read(this.local, key));
        if (slot) slots.push(Object.assign({ id: key.slice(SlotPrefix.length), time: 0 }, slot));
      }
      return slots.sort((a, b) => b.time - a.time);
    }

    // The program this tab starts with: its own after a reload, else the one
    // changed last in any tab; null when the browser keeps none.
    start() {
      this.adoptOldProgram();
      this.prune();
      const slots = this.slots();
      return slots.find((s) => s.id === this.tab) || slots[0] || null;
    }

    adoptOldProgram() {
      const text = this.read(this.local, OldProgram);
      if (text === null) return;
      if (this.slots().length === 0) {
        const slot = { text, baseline: this.read(this.local, OldBaseline) || '', name: '', time: Date.now() - 1,
          writer: '' };
        this.write(this.local, SlotPrefix + newId(), JSON.stringify(slot));
      }
      this.remove(OldProgram);
      this.remove(OldBaseline);
    }

    prune() {
      const seen = new Set();
      let kept = 0;
      for (const slot of this.slots()) {
        const own = slot.id === this.tab;
        const copy = slot.text.trim() === '' || seen.has(slot.text);
        seen.add(slot.text);
        if (own || (!copy && kept < MaxSlots)) kept++;
        else this.remove(SlotPrefix + slot.id);
      }
    }

    // Keeps this tab's program: { text, baseline, name }. Its time is that of
    // its last change: a reload that changes nothing leaves it.
    save(program) {
      this.last = { text: program.text, baseline: program.baseline, name: program.name || '' };
      const before = this.parse(this.read(this.local, SlotPrefix + this.tab));
      const same = before && before.text === this.last.text && before.baseline === this.last.baseline &&
        before.name === this.last.name;
      const slot = Object.assign({ time: same ? before.time : Date.now(), writer: this.writer }, this.last);
      this.write(this.local, SlotPrefix + this.tab, JSON.stringify(slot));
    }

    // Another page holds this slot too: this one takes a slot of its own,
    // with what it saved last, and tells onMoved.
    move() {
      this.tab = newId();
      this.write(this.session, TabKey, this.tab);
      if (this.last) this.save(this.last);
      if (this.onMoved) this.onMoved();
    }

    // The programs of other tabs, newest first, each once and none that is
    // the text given (this tab's).
    others(text) {
      const seen = new Set([text]);
      return this.slots().filter((s) => {
        if (s.id === this.tab || seen.has(s.text) || s.text.trim() === '') return false;
        seen.add(s.text);
        return true;
      });
    }
  }

  Kospel.ProgramStore = ProgramStore;
})(window.Kospel = window.Kospel || {});
