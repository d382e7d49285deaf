// What each token of a program is, for the editor's colours, completion and
// help: tokens split at white space, comments out (a comment inside a token
// joins its two halves, as the interpreter reads it), nothing after a Ctrl-Z.
// A name is a subroutine where a definition names it, a variable where a
// command's variable operand names it; any other name is unknown. The
// commands and their operands come from the interpreter's tables.
//
// The editor scans the whole text at every change, so the scan keeps its
// pieces in typed arrays: a program of 2,000 lines has some 30,000 of them,
// and an object for each would cost more in garbage than in scanning.
'use strict';

const Kinds = ['comment', 'command', 'number', 'variable', 'subroutine', 'structure', 'operator', 'unknown'];
const [Comment, Command, NumberKind, Variable, Subroutine, StructureKind, Operator, Unknown] = Kinds.map((_, i) => i);
const Structure = new Set([':', ';', '(', ')', '!', '?', '{', '}']);
const CtrlZ = 0x1a;
const operandTables = new WeakMap();


// Names are found without regard to the case of A to Z, and nothing else.
function upperAscii(text) {
  return text.replace(/[a-z]+/g, (s) => s.toUpperCase());
}

function operandsOf(tables) {
  let map = operandTables.get(tables);
  if (!map) {
    map = new Map(tables.commands.map((c) => [c.name, c.operands]));
    operandTables.set(tables, map);
  }
  return map;
}

// The pieces of the text in order, each a token's part or a comment: where
// it runs, and its token (-1 for a comment); and each token's text. There are
// never more pieces than characters, so the arrays are made that long once.
function tokenize(text) {
  const n = text.length;
  const from = new Int32Array(n + 1);
  const to = new Int32Array(n + 1);
  const token = new Int32Array(n + 1);
  let count = 0;
  const texts = [];
  const uppers = [];
  let current = -1;  // the token a piece after a comment joins, or -1
  let i = 0;
  while (i < n) {
    const code = text.charCodeAt(i);
    if (code === CtrlZ) {
      from[count] = i;
      to[count] = n;
      token[count++] = -1;
      break;
    }
    if (code === 0x5b) {
      const start = i++;
      let c = 0;
      while (i < n && (c = text.charCodeAt(i)) !== 0x5d && c !== 0x5b) i++;
      if (i < n && c === 0x5d) i++;
      from[count] = start;
      to[count] = i;
      token[count++] = -1;
      continue;
    }
    if (code === 0x20 || (code >= 0x09 && code <= 0x0d)) {
      current = -1;
      i++;
      continue;
    }
    const start = i;
    let hasLower = false;
    while (i < n) {
      const c = text.charCodeAt(i);
      if (c === 0x20 || (c >= 0x09 && c <= 0x0d) || c === 0x5b || c === CtrlZ) break;
      if (c >= 0x61 && c <= 0x7a) hasLower = true;
      i++;
    }
    const piece = text.slice(start, i);
    if (current < 0) {
      current = texts.length;
      texts.push(piece);
      uppers.push(hasLower ? upperAscii(piece) : piece);
    } else {
      texts[current] += piece;
      uppers[current] = upperAscii(texts[current]);
    }
    from[count] = start;
    to[count] = i;
    token[count++] = current;
  }
  return { from, to, token, count, texts, uppers };
}

// Whether a token may be a command's name: commands are words of at most
// seven letters, so numbers and long names need no look-up.
function mayBeCommand(word) {
  const first = word.charCodeAt(0);
  return word.length <= 7 && first >= 0x41 && first <= 0x5a;
}

function scanProgram(text, tables) {
  const operands = operandsOf(tables);
  const { from, to, token, count, texts, uppers } = tokenize(text);
  const subroutines = new Map();
  const variables = new Map();
  // The names that definitions and variable operands give, from the whole.
  for (let t = 0; t < texts.length; t++) {
    const word = uppers[t];
    if (word === ':' && t + 1 < texts.length) {
      if (!subroutines.has(uppers[t + 1])) subroutines.set(uppers[t + 1], texts[t + 1]);
      t++;
      continue;
    }
    if (!mayBeCommand(word)) continue;
    const ops = operands.get(word);
    if (ops === undefined) continue;
    for (let k = 0; k < ops.length && t + 1 + k < texts.length; k++) {
      if (ops[k] === 'v' && !variables.has(uppers[t + 1 + k])) variables.set(uppers[t + 1 + k], texts[t + 1 + k]);
    }
  }
  // Each token's kind, worked out when a piece of it is first asked for:
  // the editor asks only for the pieces in view.
  const NotYet = 255;
  const tokenKind = new Uint8Array(texts.length).fill(NotYet);
  function kindOfToken(t) {
    if (tokenKind[t] !== NotYet) return tokenKind[t];
    const word = uppers[t];
    const first = word.charCodeAt(0);
    let kind;
    if (word.length === 1 && Structure.has(word)) kind = StructureKind;
    else if (t > 0 && uppers[t - 1] === ':') kind = Subroutine;
    else if (first === 0x3c || first === 0x3e || first === 0x3d) kind = Operator;
    else if ((first >= 0x30 && first <= 0x39) || first === 0x2d) kind = NumberKind;
    else if (mayBeCommand(word) && operands.has(word)) kind = Command;
    else if (subroutines.has(word)) kind = Subroutine;
    else if (variables.has(word)) kind = Variable;
    else kind = Unknown;
    tokenKind[t] = kind;
    return kind;
  }
  return {
    count, from, to, token, texts,
    kindAt: (p) => (token[p] < 0 ? Comment : kindOfToken(token[p])),
    subroutines: [...subroutines.values()], variables: [...variables.values()],
  };
}

// The index of the first piece that ends after pos, or count.
function pieceAfter(scan, pos) {
  let lo = 0;
  let hi = scan.count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (scan.to[mid] <= pos) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export { scanProgram, tokenize, pieceAfter, Kinds };
