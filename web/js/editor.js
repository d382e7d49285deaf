// The program editor: a plain textarea over a coloured copy of its text.
// Tokens are coloured as the interpreter reads them (comments out, tokens
// split at white space), and two places can be marked: the action being
// run and the place where a run stopped with an error.
'use strict';

(function (Kospel) {
  // ORDER COMMANDS: the 25 commands of the language.
  const Commands = [
    'TURN', 'POINT', 'PENUP', 'PENDN', 'FORWARD', 'FG', 'BG', 'CLS', 'CIRCLE', 'ARC', 'WAIT', 'ELLIPSE',
    'ASSIGN', 'GOTO', 'GETX', 'GETY', 'GETANG', 'ADD', 'SUB', 'MUL', 'DIV', 'MOD', 'POWN', 'ROOTN', 'RAND',
  ];
  const CommandSet = new Set(Commands);
  const Structure = ':;()!?{}';

  // Names are found without regard to the case of A to Z, and nothing else.
  function upperAscii(bytes) {
    let s = '';
    for (const b of bytes) s += String.fromCharCode(b >= 0x61 && b <= 0x7a ? b - 32 : b);
    return s;
  }

  function tokenClass(bytes) {
    const first = String.fromCharCode(bytes[0]);
    if (Structure.includes(first)) return 'k-structure';
    if ((first >= '0' && first <= '9') || first === '-') return 'k-number';
    if (bytes.length <= 7 && CommandSet.has(upperAscii(bytes))) return 'k-command';
    return 'k-name';
  }

  function escapeHtml(text) {
    return text.replace(/[&<>]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : '&gt;'));
  }

  // A class for every character of the string: what the loader removes as a
  // comment, and the class of the token every loaded character belongs to.
  function characterClasses(map) {
    const classes = new Array(map.string.length).fill('');
    const kept = new Uint8Array(map.string.length);
    for (let i = 0; i < map.origin.length; i++) kept[map.charOfByte(map.origin[i])] = 1;
    for (const [start, end] of Kospel.loadedTokens(map.text)) {
      const cls = tokenClass(map.text.subarray(start, end));
      const range = map.charRange(start, end);
      for (let c = range[0]; c < range[1]; c++) if (kept[c]) classes[c] = cls;
    }
    // What the loader dropped that is not white space: comments, and
    // everything after a Ctrl-Z.
    let inComment = false;
    for (let c = 0; c < map.string.length; c++) {
      const ch = map.string[c];
      if (!kept[c] && (ch === '[' || inComment)) {
        classes[c] = 'k-comment';
        inComment = ch !== ']';
      } else {
        inComment = false;
      }
    }
    return classes;
  }

  class Editor {
    constructor(textarea, overlay) {
      this.textarea = textarea;
      this.overlay = overlay;
      this.marks = { running: null, error: null };
      this.onChange = null;
      textarea.addEventListener('input', () => {
        this.marks.error = null;
        this.render();
        if (this.onChange) this.onChange();
      });
      textarea.addEventListener('scroll', () => this.syncScroll());
      textarea.addEventListener('keydown', (event) => {
        if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !textarea.readOnly) {
          event.preventDefault();
          document.execCommand('insertText', false, '\t');
        }
      });
    }

    get text() {
      return this.textarea.value;
    }

    set text(value) {
      this.textarea.value = value;
      this.marks = { running: null, error: null };
      this.render();
    }

    setReadOnly(readOnly) {
      this.textarea.readOnly = readOnly;
    }

    // Marks [from, to) of the text, or clears the mark with null.
    setMark(kind, range) {
      const old = this.marks[kind];
      if (old === range || (old && range && old[0] === range[0] && old[1] === range[1])) return;
      this.marks[kind] = range;
      this.render();
      if (range) this.scrollToChar(range[0]);
    }

    render() {
      const string = this.textarea.value;
      const map = new Kospel.SourceMap(string);
      const classes = characterClasses(map);
      const markAt = new Array(string.length).fill('');
      for (const kind of ['running', 'error']) {
        const range = this.marks[kind];
        if (!range) continue;
        for (let c = range[0]; c < Math.min(range[1], string.length); c++) markAt[c] = 'm-' + kind;
      }
      let html = '';
      let i = 0;
      while (i < string.length) {
        let j = i + 1;
        while (j < string.length && classes[j] === classes[i] && markAt[j] === markAt[i]) j++;
        const cls = [classes[i], markAt[i]].filter(Boolean).join(' ');
        const piece = escapeHtml(string.slice(i, j));
        html += cls ? `<span class="${cls}">${piece}</span>` : piece;
        i = j;
      }
      // The textarea shows a last empty line; so must its copy.
      html += '\n ';
      this.overlay.innerHTML = html;
      this.syncScroll();
    }

    syncScroll() {
      this.overlay.scrollTop = this.textarea.scrollTop;
      this.overlay.scrollLeft = this.textarea.scrollLeft;
    }

    // Scrolls so that the character's line is in view, if it is not.
    scrollToChar(index) {
      const line = Kospel.lineColumn(this.textarea.value, index).line;
      const lineHeight = parseFloat(getComputedStyle(this.textarea).lineHeight) || 18;
      const top = (line - 1) * lineHeight;
      const view = this.textarea;
      if (top < view.scrollTop || top + lineHeight > view.scrollTop + view.clientHeight) {
        view.scrollTop = Math.max(0, top - view.clientHeight / 2);
        this.syncScroll();
      }
    }
  }

  Kospel.Editor = Editor;
  Kospel.Commands = Commands;
})(window.Kospel = window.Kospel || {});
