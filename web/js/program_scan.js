// What each token of a program is, for the editor's colours, completion and
// help: tokens split at white space, comments out (a comment inside a token
// joins its two halves, as the interpreter reads it), nothing after a Ctrl-Z.
// A name is a subroutine where a definition names it, a variable where a
// command's variable operand names it; any other name is unknown. The
// commands and their operands come from the interpreter's tables.
'use strict';

const Structure = new Set([':', ';', '(', ')', '!', '?', '{', '}']);
const CtrlZ = 0x1a;

function isWhiteSpace(code) {
  return code === 0x20 || (code >= 0x09 && code <= 0x0d);
}

// Names are found without regard to the case of A to Z, and nothing else.
function upperAscii(text) {
  return text.replace(/[a-z]+/g, (s) => s.toUpperCase());
}

// The tokens with the pieces of text they are made of, and the pieces of
// the text in order: token pieces and comments.
function tokenize(text) {
  const tokens = [];
  const pieces = [];
  let current = null;
  let i = 0;
  const n = text.length;
  while (i < n) {
    const code = text.charCodeAt(i);
    if (code === CtrlZ) {
      pieces.push({ from: i, to: n, kind: 'comment', name: '' });
      break;
    }
    if (code === 0x5b) {
      const from = i;
      i++;
      while (i < n && text.charCodeAt(i) !== 0x5d && text.charCodeAt(i) !== 0x5b) i++;
      if (i < n && text.charCodeAt(i) === 0x5d) i++;
      pieces.push({ from, to: i, kind: 'comment', name: '' });
      continue;
    }
    if (isWhiteSpace(code)) {
      current = null;
      i++;
      continue;
    }
    const from = i;
    while (i < n) {
      const c = text.charCodeAt(i);
      if (isWhiteSpace(c) || c === 0x5b || c === CtrlZ) break;
      i++;
    }
    if (!current) {
      current = { text: '', upper: '', pieces: [] };
      tokens.push(current);
    }
    current.text += text.slice(from, i);
    const piece = { from, to: i, kind: '', name: '' };
    current.pieces.push(piece);
    pieces.push(piece);
  }
  for (const token of tokens) token.upper = upperAscii(token.text);
  return { tokens, pieces };
}

function scanProgram(text, tables) {
  const operands = new Map(tables.commands.map((c) => [c.name, c.operands]));
  const { tokens, pieces } = tokenize(text);
  const subroutines = new Map();
  const variables = new Map();
  // First pass: the names that definitions and variable operands give.
  for (let t = 0; t < tokens.length; t++) {
    const word = tokens[t].upper;
    if (word === ':' && t + 1 < tokens.length) {
      const name = tokens[t + 1];
      if (!subroutines.has(name.upper)) subroutines.set(name.upper, name.text);
      t++;
      continue;
    }
    const ops = operands.get(word);
    if (ops === undefined) continue;
    for (let k = 0; k < ops.length && t + 1 + k < tokens.length; k++) {
      if (ops[k] !== 'v') continue;
      const name = tokens[t + 1 + k];
      if (!variables.has(name.upper)) variables.set(name.upper, name.text);
    }
  }
  // Second pass: each token's kind, given to its pieces.
  let afterColon = false;
  for (const token of tokens) {
    const word = token.upper;
    const first = token.text[0];
    let kind;
    if (Structure.has(token.text)) kind = 'structure';
    else if (afterColon) kind = 'subroutine';
    else if (first === '<' || first === '>' || first === '=') kind = 'operator';
    else if ((first >= '0' && first <= '9') || first === '-') kind = 'number';
    else if (operands.has(word)) kind = 'command';
    else if (subroutines.has(word)) kind = 'subroutine';
    else if (variables.has(word)) kind = 'variable';
    else kind = 'unknown';
    afterColon = token.text === ':';
    for (const p of token.pieces) {
      p.kind = kind;
      p.name = token.text;
    }
  }
  return { pieces, subroutines: [...subroutines.values()], variables: [...variables.values()] };
}

export { scanProgram, tokenize };
