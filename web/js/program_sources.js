// Where the editor's program comes from and where it is kept: each tab's
// slot in the browser's storage (so a reload loses nothing and two tabs
// never write over each other), the share link, the examples and the
// programs other tabs keep, and files (Open and Save, which keeps the name
// of the file opened). A program changed since it was opened or saved is
// replaced by another only when the learner agrees, and Ctrl+Z brings it back.
'use strict';

(function (Kospel) {
  const DefaultFileName = 'program.kos';
  const SaveAfterMs = 300;

  // The browser's storage of that name, or null where it is refused.
  const storageOf = (name) => {
    try {
      return window[name];
    } catch (error) {
      return null;
    }
  };
  Kospel.storageOf = storageOf;

  // Offers a file for download.
  Kospel.download = (blob, name) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  };

  // The programs other tabs keep, or kept when they were closed, by their
  // first comment or line and when they were last changed.
  function keptName(slot) {
    const text = slot.text.trim();
    const comment = text.match(/^\[([^\]\n]*)/);
    const head = (comment ? comment[1] : text.split('\n')[0]).trim() || 'a program';
    const words = head.length > 40 ? head.slice(0, 39) + '…' : head;
    const when = slot.time ? new Date(slot.time).toLocaleString([], { dateStyle: 'short', timeStyle: 'short' }) : '';
    return when ? `${words} (${when})` : words;
  }

  class ProgramSources {
    // elements: examples (the list), share, shareLink, shareNote, open,
    // openInput, save. The program to start with is startText: the link's,
    // the one kept from the last visit, or the first example.
    constructor(elements) {
      this.e = elements;
      this.programs = new Kospel.ProgramStore(storageOf('localStorage'), storageOf('sessionStorage'));
      const keptSlot = this.programs.start();
      this.fileName = (keptSlot && keptSlot.name) || DefaultFileName;
      this.baseline = keptSlot ? keptSlot.baseline : '';  // the text last opened or saved, to tell a change
      this.saveTimer = 0;
      this.linkTimer = 0;
      this.editor = null;
      const shared = Kospel.programFromFragment(location.hash);
      const kept = keptSlot ? keptSlot.text : null;
      let start = kept !== null ? kept : Kospel.Examples[0].source;
      if (kept === null) this.baseline = start;
      if (shared !== null && shared !== start) {
        if (kept === null || kept === this.baseline || kept.trim() === '' ||
            window.confirm('Replace your changed program with the program of the link?')) {
          start = shared;
          this.baseline = shared;
        } else {
          // Refused: the address no longer claims a program the page does not show.
          history.replaceState(null, '', location.pathname + location.search);
        }
      }
      this.startText = start;
    }

    // The editor the program is in; replacing() is told before another
    // program is put into it, replaced() after.
    attach(editor, replacing, replaced) {
      this.editor = editor;
      this.replacing = replacing;
      this.replaced = replaced;
      const e = this.e;
      for (const [i, example] of Kospel.Examples.entries()) {
        const option = document.createElement('option');
        option.value = String(i);
        option.textContent = example.name;
        e.examples.appendChild(option);
      }
      for (const event of ['focus', 'mousedown']) e.examples.addEventListener(event, () => this.showKept());
      window.addEventListener('storage', () => this.showKept());
      e.examples.addEventListener('change', () => this.chosen());
      e.save.addEventListener('click', () => {
        Kospel.download(new Blob([editor.text], { type: 'text/plain' }), this.fileName);
        this.baseline = editor.text;
        this.saveNow();
      });
      e.open.addEventListener('click', () => e.openInput.click());
      e.openInput.addEventListener('change', () => {
        const file = e.openInput.files[0];
        e.openInput.value = '';
        if (!file) return;
        file.text().then((text) => {
          if (this.mayReplace(`the file "${file.name}"`)) this.open(text, file.name);
        });
      });
      e.share.addEventListener('click', () => this.share());
      window.addEventListener('hashchange', () => {
        const program = Kospel.programFromFragment(location.hash);
        if (program === null || program === editor.text) return;
        if (this.mayReplace('the program of the link')) this.open(program);
        else this.updateLink();
      });
      window.addEventListener('pagehide', () => this.saveNow());
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') this.saveNow();
      });
      this.saveNow();
      this.showKept();
    }

    isChanged() {
      const text = this.editor.text;
      return text !== this.baseline && text.trim() !== '';
    }

    // Asks before the editor's program, changed since it was opened or
    // saved, is replaced by another.
    mayReplace(what) {
      if (!this.isChanged()) return true;
      return window.confirm(`Replace your changed program with ${what}? (Ctrl+Z brings it back.)`);
    }

    saveNow() {
      clearTimeout(this.saveTimer);
      this.saveTimer = 0;
      this.programs.save({ text: this.editor.text, baseline: this.baseline, name: this.fileName });
    }

    // The editor's text has changed: kept soon, and in the link once it has
    // been made.
    changed() {
      clearTimeout(this.saveTimer);
      this.saveTimer = setTimeout(() => this.saveNow(), SaveAfterMs);
      if (location.hash.includes('program=')) {
        clearTimeout(this.linkTimer);
        this.linkTimer = setTimeout(() => this.updateLink(), SaveAfterMs);
      }
    }

    updateLink() {
      history.replaceState(null, '', Kospel.programFragment(this.editor.text));
      if (!this.e.shareLink.hidden) this.e.shareLink.value = location.href;
    }

    // Puts another program into the editor as one edit, which Ctrl+Z takes
    // back; name: the file name Save then suggests.
    open(text, name) {
      this.replacing();
      this.fileName = name || DefaultFileName;
      this.editor.setText(text);
      this.baseline = text;
      this.saveNow();
      this.replaced();
    }

    // An example or a program kept by another tab, chosen from the list.
    chosen() {
      const list = this.e.examples;
      const value = list.value;
      list.value = '';
      if (value.startsWith('kept:')) {
        const slot = this.programs.slots().find((s) => s.id === value.slice(5));
        if (slot && slot.text !== this.editor.text && this.mayReplace('the program kept from another tab')) {
          this.open(slot.text, slot.name);
        }
        return;
      }
      const example = Kospel.Examples[Number(value)];
      if (example && example.source !== this.editor.text && this.mayReplace(`the example "${example.name}"`)) {
        this.open(example.source, example.name.toLowerCase().replace(/[^a-z0-9_-]+/g, '-') + '.kos');
      }
    }

    // The programs other tabs keep, offered beside the examples: no program
    // is lost out of sight.
    showKept() {
      const list = this.e.examples;
      const old = list.querySelector('optgroup.kept');
      if (old) old.remove();
      const others = this.programs.others(this.editor.text);
      if (others.length === 0) return;
      const group = document.createElement('optgroup');
      group.className = 'kept';
      group.label = 'Kept in this browser';
      for (const slot of others) {
        const option = document.createElement('option');
        option.value = 'kept:' + slot.id;
        option.textContent = keptName(slot);
        group.appendChild(option);
      }
      list.appendChild(group);
    }

    // Share puts the program into the address and copies it; a page opened
    // from a file makes a link that opens only on this computer, and says so.
    share() {
      history.replaceState(null, '', Kospel.programFragment(this.editor.text));
      const link = this.e.shareLink;
      link.value = location.href;
      link.hidden = false;
      link.select();
      const local = location.protocol === 'file:'
        ? ' This page is opened from a file, so the link opens only on this computer: put the playground on a web server to share it.'
        : '';
      const note = (words) => { this.e.shareNote.textContent = words + local; };
      note('Select the link and copy it (Ctrl+C).');
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(location.href).then(() => note('Link copied.'), () => {});
      }
    }
  }

  Kospel.ProgramSources = ProgramSources;
})(window.Kospel = window.Kospel || {});
