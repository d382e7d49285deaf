// What the page says about an error a run stopped at, beyond the message
// the interpreter gives (which stays as it is, byte for byte, as the native
// programs write it): where to look, a guess at what was meant ("did you mean
// TURN?", "FORWARD needs a number here; TURN was read as its number"), and the
// manual's cause and fix, worded for a program in an editor rather than a
// file on a command line.
/* global KospelEditor */
'use strict';

(function (Kospel) {
  const Ordinals = ['first', 'second', 'third'];

  // The tokens of the text, each with where it runs: from its first piece
  // to its last (a comment inside a token splits it in pieces).
  function tokensOf(text, tables) {
    const scan = KospelEditor.scanProgram(text, tables);
    const tokens = [];
    for (let i = 0; i < scan.count; i++) {
      const t = scan.token[i];
      if (t < 0) continue;
      if (!tokens[t]) tokens[t] = { text: scan.texts[t], from: scan.from[i], to: scan.to[i] };
      else tokens[t].to = scan.to[i];
    }
    return { tokens, variables: scan.variables, subroutines: scan.subroutines };
  }

  // The index of the token that the character at pos belongs to, or -1.
  function tokenAt(tokens, pos) {
    for (let t = 0; t < tokens.length; t++) if (tokens[t].from <= pos && pos < tokens[t].to) return t;
    return -1;
  }

  // Names are found without regard to the case of A to Z.
  const upper = (name) => name.replace(/[a-z]+/g, (s) => s.toUpperCase());

  // The edits (a letter put in, left out, changed, or two swapped) between
  // two names, up to limit + 1.
  function distance(a, b, limit) {
    if (Math.abs(a.length - b.length) > limit) return limit + 1;
    let before = null;
    let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
    for (let i = 1; i <= a.length; i++) {
      const row = [i];
      for (let j = 1; j <= b.length; j++) {
        const cost = a[i - 1] === b[j - 1] ? 0 : 1;
        let d = Math.min(previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost);
        if (before && i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) d = Math.min(d, before[j - 2] + 1);
        row.push(d);
      }
      before = previous;
      previous = row;
    }
    return previous[b.length];
  }

  // The name among candidates nearest to name, if it is near enough to be a
  // slip: one edit in a short name, two in a longer one.
  function nearest(name, candidates) {
    const wanted = upper(name);
    const limit = wanted.length <= 4 ? 1 : 2;
    let best = null;
    let bestDistance = limit + 1;
    for (const candidate of candidates) {
      const d = distance(wanted, upper(candidate), limit);
      if (d > 0 && d < bestDistance) {
        best = candidate;
        bestDistance = d;
      }
    }
    return best;
  }

  function operandWords(operands) {
    const word = (kind) => (kind === 'v' ? 'variable' : 'number');
    if (operands.length === 1) return `a ${word(operands)}`;
    if (operands === 'nn') return 'two numbers';
    return operands.split('').map((k) => `a ${word(k)}`).join(' and ');
  }

  // A command's name read where a command's operand was due: the command
  // that took it, and which of its operands it became.
  function operandOwner(tokens, t, commands) {
    for (let back = 1; back <= 2 && t - back >= 0; back++) {
      const command = commands.get(upper(tokens[t - back].text));
      if (command && command.operands.length >= back) return { command, index: back - 1 };
    }
    return null;
  }

  function namedLead(name, tokens, t, context) {
    const { commands, variables, subroutines } = context;
    if (commands.has(upper(name))) {
      const owner = operandOwner(tokens, t, commands);
      if (!owner) return `${name} is a command, but a number was due here.`;
      const { command, index } = owner;
      const kind = command.operands[index] === 'v' ? 'variable' : 'number';
      const its = command.operands.length === 1 ? `its ${kind}` : `its ${Ordinals[index]} operand`;
      return `${command.name} needs ${operandWords(command.operands)} here; ${name} was read as ${its}.`;
    }
    if (subroutines.some((s) => upper(s) === upper(name))) {
      return `${name} is a subroutine, not a variable: a subroutine is called on its own, where a command may stand.`;
    }
    const guess = nearest(name, variables);
    return guess ? `Did you mean ${guess}?` : '';
  }

  function commandLead(name, context) {
    const glued = name.match(/^([A-Za-z]+)(-?[0-9]+)$/);
    if (glued && context.commands.has(upper(glued[1]))) {
      return `Did you mean ${glued[1]} ${glued[2]}? A command and its number need a space between them.`;
    }
    const guess = nearest(name, [...context.commands.keys(), ...context.subroutines]);
    return guess ? `Did you mean ${guess}?` : '';
  }

  // The manual's words, for a program in the editor.
  const PageWords = [
    [/^Missing '\]' in source$/, { cause: 'the program ends inside a comment: this [ has no ]',
      fix: 'close the comment with ]' }],
  ];
  function forThePage(entry, message) {
    const own = PageWords.find(([pattern]) => pattern.test(message));
    if (own) return own[1];
    const words = (s) => s.replace(/\bthe (file|text)\b/g, 'the program');
    return { cause: words(entry.cause), fix: words(entry.fix) };
  }

  // The help for an error: range, the characters [from, to) of text that the
  // page marks for it; returns the range to mark (for "Invalid operator" the
  // operator, which the interpreter has read past), a sentence of the page's
  // own, and the manual's cause and fix (null when the manual has no row).
  function explainError(text, range, message, tables, manual) {
    const commands = new Map(tables.commands.map((c) => [c.name, c]));
    const { tokens, variables, subroutines } = tokensOf(text, tables);
    const context = { commands, variables, subroutines };
    const t = range ? tokenAt(tokens, range[0]) : -1;
    let marked = range;
    let lead = '';
    let m;
    if ((m = message.match(/^Invalid operator '(.*)'$/)) && t > 0 && tokens[t].text !== m[1]) {
      marked = [tokens[t - 1].from, tokens[t - 1].to];
    } else if ((m = message.match(/^Variable '(.*)' not found/)) && t >= 0) {
      lead = namedLead(m[1], tokens, t, context);
    } else if ((m = message.match(/^Command '(.*)' not found$/))) {
      lead = commandLead(m[1], context);
    }
    const entry = manual.errors.find((e) => new RegExp(e.pattern).test(message)) || null;
    return { range: marked, lead, manual: entry ? forThePage(entry, message) : null };
  }

  Kospel.explainError = explainError;
})(window.Kospel = window.Kospel || {});
