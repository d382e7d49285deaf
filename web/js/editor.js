// The program editor: CodeMirror with kospel's colouring, completion and
// help, and the places the page marks (the action being run, the error).
// Bundled by the browser build into dist/kospel-editor.js, a classic script
// that sets window.KospelEditor, so the page needs no module loader and
// works from file://.
import { EditorState, StateEffect, StateField, RangeSet, RangeSetBuilder, Compartment, Prec } from '@codemirror/state';
import {
  EditorView, Decoration, ViewPlugin, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  drawSelection, hoverTooltip, GutterMarker, gutter,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { bracketMatching } from '@codemirror/language';
import {
  autocompletion, acceptCompletion, closeCompletion, completionStatus, moveCompletionSelection, selectedCompletionIndex,
  startCompletion,
} from '@codemirror/autocomplete';
import { setDiagnostics, lintKeymap } from '@codemirror/lint';
import { scanProgram, pieceAfter, Kinds } from './program_scan.js';

const setMarkEffect = StateEffect.define();

// The two places the page marks: 'running' and 'error', each a range of the
// text or null; they follow the text as it is edited.
const marksField = StateField.define({
  create: () => ({ running: null, error: null }),
  update(marks, tr) {
    let next = marks;
    if (tr.docChanged) {
      const map = (r) => (r ? [tr.changes.mapPos(r[0], 1), tr.changes.mapPos(r[1], -1)] : null);
      // An edit makes the error's place stale: it is the old text's.
      next = { running: map(next.running), error: null };
    }
    for (const effect of tr.effects) {
      if (effect.is(setMarkEffect)) next = Object.assign({}, next, { [effect.value.kind]: effect.value.range });
    }
    return next;
  },
  provide: (field) => [
    EditorView.decorations.from(field, (marks) => {
      const ranges = [];
      for (const kind of ['running', 'error']) {
        const r = marks[kind];
        if (r && r[1] > r[0]) ranges.push(Decoration.mark({ class: 'm-' + kind }).range(r[0], r[1]));
      }
      ranges.sort((a, b) => a.from - b.from);
      return Decoration.set(ranges);
    }),
  ],
});

// A gutter's mark: a dot, of a class and with a tooltip where given.
function dot(className, title) {
  const span = document.createElement('span');
  if (className) span.className = className;
  span.textContent = '●';
  if (title) span.title = title;
  return span;
}

// The gutter's mark beside the line of the error a run stopped at.
class ErrorMarker extends GutterMarker {
  toDOM() { return dot('error-marker', 'The run stopped here'); }
}
const errorMarker = new ErrorMarker();
// The gutter keeps its width with no mark in it.
class ErrorSpacer extends GutterMarker {
  toDOM() { return dot(); }
}
const errorGutter = gutter({
  class: 'cm-error-gutter',
  markers(view) {
    const r = view.state.field(marksField).error;
    const builder = new RangeSetBuilder();
    if (r) {
      const line = view.state.doc.lineAt(r[0]);
      builder.add(line.from, line.from, errorMarker);
    }
    return builder.finish();
  },
  initialSpacer: () => new ErrorSpacer(),
});

// Breakpoints: a mark at the start of each line the run is to pause before,
// which follows the line as the text is edited. A click in their gutter, or
// F9 on the cursor's line, sets one or takes it away.
const toggleBreakpointEffect = StateEffect.define({ map: (pos, mapping) => mapping.mapPos(pos) });
class BreakpointMarker extends GutterMarker {
  toDOM() { return dot('breakpoint-marker', 'Breakpoint: the run pauses before this line (click to take it away)'); }
}
const breakpointMarker = new BreakpointMarker();
const breakpointsField = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    let next = set.map(tr.changes);
    for (const effect of tr.effects) {
      if (!effect.is(toggleBreakpointEffect)) continue;
      const at = effect.value;
      let there = false;
      next.between(at, at, (from) => { if (from === at) there = true; });
      next = there ? next.update({ filter: (from) => from !== at })
        : next.update({ add: [breakpointMarker.range(at)], sort: true });
    }
    return next;
  },
});
function toggleBreakpointAt(view, pos) {
  view.dispatch({ effects: toggleBreakpointEffect.of(view.state.doc.lineAt(pos).from) });
  return true;
}
// The gutter keeps its width with no mark in it.
class BreakpointSpacer extends GutterMarker {
  toDOM() { return dot('breakpoint-spacer'); }
}
const breakpointGutter = gutter({
  class: 'cm-breakpoint-gutter',
  markers: (view) => view.state.field(breakpointsField),
  initialSpacer: () => new BreakpointSpacer(),
  domEventHandlers: {
    mousedown(view, line) {
      return toggleBreakpointAt(view, line.from);
    },
  },
});
// The lines (from 1) that hold a breakpoint, each once.
function breakpointLines(state) {
  const lines = new Set();
  const iter = state.field(breakpointsField).iter();
  for (; iter.value; iter.next()) lines.add(state.doc.lineAt(iter.from).number);
  return [...lines].sort((a, b) => a - b);
}

// The scan of the whole text (names are known only from the whole), made
// once for each change and shared by the colouring, completion and help.
function scanField(tables) {
  return StateField.define({
    create: (state) => scanProgram(state.doc.toString(), tables),
    update: (scan, tr) => (tr.docChanged ? scanProgram(tr.state.doc.toString(), tables) : scan),
  });
}

// The colouring: each token of the program by what it is, drawn for the
// lines in view.
function colouring(field) {
  const classes = {
    comment: Decoration.mark({ class: 'k-comment' }),
    command: Decoration.mark({ class: 'k-command' }),
    number: Decoration.mark({ class: 'k-number' }),
    variable: Decoration.mark({ class: 'k-variable' }),
    subroutine: Decoration.mark({ class: 'k-subroutine' }),
    structure: Decoration.mark({ class: 'k-structure' }),
    operator: Decoration.mark({ class: 'k-operator' }),
    unknown: Decoration.mark({ class: 'k-unknown', attributes: { title: 'Not a command, a variable or a subroutine' } }),
  };
  const byKind = Kinds.map((k) => classes[k]);
  return ViewPlugin.fromClass(class {
    constructor(view) {
      this.decorations = this.build(view);
    }

    update(update) {
      if (update.docChanged || update.viewportChanged) this.decorations = this.build(update.view);
    }

    build(view) {
      const builder = new RangeSetBuilder();
      const scan = view.state.field(field);
      for (const { from, to } of view.visibleRanges) {
        for (let i = pieceAfter(scan, from); i < scan.count && scan.from[i] < to; i++) {
          builder.add(scan.from[i], scan.to[i], byKind[scan.kindAt(i)]);
        }
      }
      return builder.finish();
    }
  }, { decorations: (plugin) => plugin.decorations });
}

function completions(tables, manual, field) {
  const commandOptions = tables.commands.map((c) => {
    const help = manual.commands[c.name];
    return {
      label: c.name, type: 'keyword',
      detail: help && help.operands ? help.operands : '',
      info: help ? help.effect : '',
    };
  });
  return (context) => {
    const word = context.matchBefore(/[^\s[\]]+/);
    if (!word && !context.explicit) return null;
    const scan = context.state.field(field);
    const typed = word ? word.text : '';
    const own = [];
    for (const name of scan.subroutines) if (name !== typed) own.push({ label: name, type: 'function', detail: 'subroutine' });
    for (const name of scan.variables) if (name !== typed) own.push({ label: name, type: 'variable', detail: 'variable' });
    return {
      from: word ? word.from : context.pos,
      options: commandOptions.concat(own),
      validFor: /^[^\s[\]]*$/,
    };
  };
}

// The command whose piece holds pos (or ends at it, with side < 0), with its
// help from the manual, or null.
function commandAt(manual, scan, pos, side) {
  const i = pieceAfter(scan, side < 0 ? pos - 1 : pos);
  if (i >= scan.count || scan.from[i] > (side < 0 ? pos - 1 : pos) || Kinds[scan.kindAt(i)] !== 'command') return null;
  const name = scan.texts[scan.token[i]].toUpperCase();
  const help = manual.commands[name];
  return help ? { name, help, from: scan.from[i], to: scan.to[i] } : null;
}

// "FORWARD value: move value pixels along the heading", as a head and the rest.
function helpParts(found) {
  return [found.help.operands ? `${found.name} ${found.help.operands}` : found.name, ': ' + found.help.effect];
}

// A command's operands and effect when the pointer rests on it.
function commandHelp(manual, field) {
  return hoverTooltip((view, pos) => {
    const found = commandAt(manual, view.state.field(field), pos, 1);
    if (!found) return null;
    return {
      pos: found.from, end: found.to, above: true,
      create() {
        const dom = document.createElement('div');
        dom.className = 'command-help';
        const head = document.createElement('strong');
        const [name, rest] = helpParts(found);
        head.textContent = name;
        dom.append(head, document.createTextNode(rest));
        return { dom };
      },
    };
  });
}

// The help of the command at the cursor, for those who cannot hover (a
// touch screen, the keyboard): onCursorHelp([head, rest]) or null as the
// cursor moves.
function cursorHelp(manual, field, onCursorHelp) {
  let shown = '';
  return EditorView.updateListener.of((update) => {
    if (!update.selectionSet && !update.docChanged && !update.focusChanged) return;
    const pos = update.state.selection.main.head;
    const scan = update.state.field(field);
    const found = commandAt(manual, scan, pos, 1) || commandAt(manual, scan, pos, -1);
    const parts = found ? helpParts(found) : null;
    const key = parts ? parts.join('') : '';
    if (key === shown) return;
    shown = key;
    onCursorHelp(parts);
  });
}

// The keys of the completion list. The list opens with nothing chosen, so
// that Enter after a word typed in full starts a new line however long the
// list has been open; Tab takes the chosen completion, or the first, and
// Enter takes one only once the arrows have moved into the list.
const takeCompletion = (view) => {
  if (completionStatus(view.state) !== 'active') return false;
  if (selectedCompletionIndex(view.state) === null && !moveCompletionSelection(true)(view)) return false;
  return acceptCompletion(view);
};
const completionKeys = [
  { key: 'Ctrl-Space', run: startCompletion },
  { key: 'Escape', run: closeCompletion },
  { key: 'ArrowDown', run: moveCompletionSelection(true) },
  { key: 'ArrowUp', run: moveCompletionSelection(false) },
  { key: 'PageDown', run: moveCompletionSelection(true, 'page') },
  { key: 'PageUp', run: moveCompletionSelection(false, 'page') },
  { key: 'Enter', run: acceptCompletion },
  { key: 'Tab', run: takeCompletion },
];

// Makes the editor in parent. options: text, tables (the interpreter's),
// manual (the help bundled from the manual), onChange(text), onRun() for
// Ctrl+Enter, onCursorHelp(parts) for the help of the command at the cursor,
// onBreakpoints(lines) when the breakpoints change, label.
function create(parent, options) {
  const readOnly = new Compartment();
  const readOnlyLabel = new Compartment();
  // Ctrl+Enter (Cmd+Enter) runs the program and leaves the text alone.
  const runKey = () => {
    if (options.onRun) options.onRun();
    return !!options.onRun;
  };
  const scan = scanField(options.tables);
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: options.text || '',
      extensions: [
        breakpointsField,
        breakpointGutter,
        lineNumbers(),
        highlightActiveLineGutter(),
        errorGutter,
        history(),
        drawSelection(),
        highlightActiveLine(),
        highlightSelectionMatches(),
        bracketMatching({ brackets: '()[]{}' }),
        scan,
        autocompletion({ override: [completions(options.tables, options.manual, scan)], activateOnTyping: true,
          selectOnOpen: false, defaultKeymap: false }),
        commandHelp(options.manual, scan),
        options.onCursorHelp ? cursorHelp(options.manual, scan, options.onCursorHelp) : [],
        readOnlyLabel.of(EditorView.contentAttributes.of({ 'aria-readonly': 'false' })),
        marksField,
        colouring(scan),
        readOnly.of(EditorState.readOnly.of(false)),
        Prec.highest(keymap.of([...completionKeys, { key: 'Mod-Enter', run: runKey },
          { key: 'F9', run: (v) => toggleBreakpointAt(v, v.state.selection.main.head) }])),
        keymap.of([...searchKeymap, ...historyKeymap, ...lintKeymap, ...defaultKeymap, indentWithTab]),
        // tabindex 0 says what the browser already does (the editable text is a
        // Tab stop), so that checkers see the scroller's content can take the focus.
        EditorView.contentAttributes.of({ 'aria-label': options.label || 'Program', spellcheck: 'false', tabindex: '0',
          autocapitalize: 'off', autocorrect: 'off' }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged && options.onChange) options.onChange(update.state.doc.toString());
          if (options.onBreakpoints && update.startState.field(breakpointsField) !== update.state.field(breakpointsField)) {
            const lines = breakpointLines(update.state);
            const before = breakpointLines(update.startState);
            if (lines.join() !== before.join()) options.onBreakpoints(lines);
          }
        }),
      ],
    }),
  });

  return {
    view,
    get text() { return view.state.doc.toString(); },
    // Replaces the whole text as one edit, which Ctrl+Z takes back.
    setText(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    setReadOnly(on) {
      view.dispatch({ effects: [readOnly.reconfigure(EditorState.readOnly.of(on)),
        readOnlyLabel.reconfigure(EditorView.contentAttributes.of({ 'aria-readonly': String(on) }))] });
    },
    // Marks [from, to) of the text as the running action or the error, or
    // clears that mark with null; the mark is scrolled into view.
    setMark(kind, range) {
      const old = view.state.field(marksField)[kind];
      if (old === range || (old && range && old[0] === range[0] && old[1] === range[1])) return;
      const length = view.state.doc.length;
      const r = range ? [Math.min(range[0], length), Math.min(range[1], length)] : null;
      const effects = [setMarkEffect.of({ kind, range: r })];
      // An error is brought to the middle; the running action, which moves
      // on step by step, only into view.
      if (r) effects.push(EditorView.scrollIntoView(r[0], { y: 'nearest', x: kind === 'error' ? 'center' : 'nearest' }));
      view.dispatch({ effects });
    },
    mark(kind) {
      const r = view.state.field(marksField)[kind];
      return r ? view.state.sliceDoc(r[0], r[1]) : '';
    },
    // What a check found before any run, underlined with its message: an
    // error the run would stop at, or a warning ('warning') of what would
    // run to a quiet end.
    setProblems(problems) {
      const length = view.state.doc.length;
      view.dispatch(setDiagnostics(view.state, problems.map((p) => ({
        from: Math.min(p.from, length), to: Math.min(Math.max(p.to, p.from + 1), length),
        severity: p.severity || 'error', message: p.message,
      })).filter((p) => p.to > p.from)));
    },
    focus() { view.focus(); },
    // Puts a word in at the cursor, in place of the selection, as one edit:
    // apart from the words beside it by a blank, the cursor behind it.
    insertWord(word) {
      const { from, to } = view.state.selection.main;
      const previous = view.state.sliceDoc(from - 1, from);
      const next = view.state.sliceDoc(to, to + 1);
      const before = previous === '' || /\s/.test(previous) ? '' : ' ';
      const after = next !== '' && /\s/.test(next) ? '' : ' ';
      const text = before + word + after;
      view.dispatch({ changes: { from, to, insert: text }, selection: { anchor: from + text.length },
        scrollIntoView: true, userEvent: 'input' });
      view.focus();
    },
    // The lines (from 1) with a breakpoint; one set or taken away.
    breakpoints() { return breakpointLines(view.state); },
    toggleBreakpoint(line) {
      if (line >= 1 && line <= view.state.doc.lines) toggleBreakpointAt(view, view.state.doc.line(line).from);
    },
    // The line of the cursor, and where a line stands in the text: [from, to).
    cursorLine() { return view.state.doc.lineAt(view.state.selection.main.head).number; },
    lineRange(line) {
      const l = view.state.doc.line(line);
      return [l.from, l.to];
    },
    lineColumn(index) {
      const line = view.state.doc.lineAt(Math.min(index, view.state.doc.length));
      return { line: line.number, column: index - line.from + 1 };
    },
  };
}

window.KospelEditor = { create, scanProgram };
