// Where a place in the interpreter's loaded text stands in the program as it
// was written. The interpreter reads a reduced copy of the text (text-mode
// line ends, comments out, white-space runs cut to their first character);
// this file applies the same rules to the editor's text and remembers, for
// every loaded character, the character of the original it came from.
'use strict';

(function (Kospel) {
  const SourceCapacity = 32000;
  const CtrlZ = 0x1a;

  function isWhiteSpace(byte) {
    return byte === 0x20 || (byte >= 0x09 && byte <= 0x0d);
  }

  // UTF-8 bytes of a string, with the index in the string of every byte's
  // character (one past the end for the end).
  function encodeText(text) {
    const bytes = new TextEncoder().encode(text);
    const charOf = new Int32Array(bytes.length + 1);
    let b = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.codePointAt(i);
      const size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
      for (let k = 0; k < size; k++) charOf[b++] = i;
      if (code >= 0x10000) i++;
    }
    charOf[b] = text.length;
    return { bytes, charOf };
  }

  // The text-mode reading of the bytes: each character read with the index
  // of the byte it starts at. A CR LF pair reads as one LF; Ctrl-Z ends.
  function readTextMode(bytes) {
    const chars = [];
    const from = [];
    for (let i = 0; i < bytes.length; i++) {
      const c = bytes[i];
      if (c === CtrlZ) break;
      if (c === 0x0d && bytes[i + 1] === 0x0a) {
        chars.push(0x0a);
        from.push(i);
        i++;
        continue;
      }
      chars.push(c);
      from.push(i);
    }
    return { chars, from };
  }

  // The loader's reading: the loaded characters, the byte each came from,
  // and the loader's error with the byte it points at, if any.
  function loadText(bytes) {
    const { chars, from } = readTextMode(bytes);
    const text = [];
    const origin = [];
    let error = null;
    let i = 0;
    while (i < chars.length && text.length < SourceCapacity) {
      if (chars[i] === 0x5b) {
        const open = i;
        i++;
        while (i < chars.length && chars[i] !== 0x5d && chars[i] !== 0x5b) i++;
        if (i === chars.length) {
          error = { message: "Missing ']' in source", at: from[open] };
          break;
        }
        if (chars[i] === 0x5b) {
          error = { message: "Comments may not be nested - two '['s found", at: from[i] };
          break;
        }
        i++;
        continue;
      }
      text.push(chars[i]);
      origin.push(from[i]);
      i++;
      if (isWhiteSpace(text[text.length - 1])) {
        while (i < chars.length && isWhiteSpace(chars[i])) i++;
      }
    }
    if (!error && text.length === SourceCapacity) {
      error = { message: 'Too much source code', at: origin[SourceCapacity - 1] };
    }
    return { text: Uint8Array.from(text), origin: Int32Array.from(origin), error };
  }

  // The token of the loaded text that ends at or before position, as
  // [start, end), or null when there is none.
  function tokenBefore(text, position) {
    let end = Math.min(position, text.length);
    while (end > 0 && isWhiteSpace(text[end - 1])) end--;
    if (end === 0) return null;
    let start = end;
    while (start > 0 && !isWhiteSpace(text[start - 1])) start--;
    return [start, end];
  }

  // The tokens of the loaded text as [start, end) pairs.
  function tokens(text) {
    const list = [];
    let i = 0;
    while (i < text.length) {
      while (i < text.length && isWhiteSpace(text[i])) i++;
      if (i === text.length) break;
      const start = i;
      while (i < text.length && !isWhiteSpace(text[i])) i++;
      list.push([start, i]);
    }
    return list;
  }

  // 1-based line and column of a character index of a string.
  function lineColumn(string, index) {
    let line = 1;
    let lineStart = 0;
    for (let i = 0; i < index && i < string.length; i++) {
      if (string.charCodeAt(i) === 0x0a) {
        line++;
        lineStart = i + 1;
      }
    }
    return { line, column: index - lineStart + 1 };
  }

  // The program of the editor, encoded and loaded, with the way back from
  // loaded indices to the characters of the editor's string.
  class SourceMap {
    constructor(string) {
      this.string = string;
      const { bytes, charOf } = encodeText(string);
      this.bytes = bytes;
      this.charOf = charOf;
      const loaded = loadText(bytes);
      this.text = loaded.text;
      this.origin = loaded.origin;
      this.loadError = loaded.error;
    }

    // The character of the editor's string that a byte of the program is in.
    charOfByte(byteIndex) {
      return this.charOf[Math.min(Math.max(byteIndex, 0), this.bytes.length)];
    }

    // The editor's characters [from, to) that the loaded range [start, end)
    // came from, comments inside it included.
    charRange(start, end) {
      if (start >= end || end > this.origin.length) return null;
      const lastByte = this.origin[end - 1];
      let toByte = lastByte + 1;
      while (toByte < this.bytes.length && (this.bytes[toByte] & 0xc0) === 0x80) toByte++;
      return [this.charOfByte(this.origin[start]), this.charOfByte(toByte)];
    }

    // The editor's range of the token read last when the read position is
    // at this index of the loaded text.
    tokenRangeBefore(position) {
      const token = tokenBefore(this.text, position);
      return token && this.charRange(token[0], token[1]);
    }

    // The editor's range of the command (or structure token) together with
    // the operands that were read after it, the last of them ending at or
    // before position.
    actionRange(position, operandCount) {
      let token = tokenBefore(this.text, position);
      if (!token) return null;
      const end = token[1];
      for (let k = 0; k < operandCount; k++) {
        const earlier = tokenBefore(this.text, token[0]);
        if (!earlier) break;
        token = earlier;
      }
      return this.charRange(token[0], end);
    }

    // The range of the load error's place, if the loader stops there.
    loadErrorRange() {
      if (!this.loadError) return null;
      const at = this.charOfByte(this.loadError.at);
      return [at, Math.min(at + 1, this.string.length)];
    }

    lineColumn(charIndex) {
      return lineColumn(this.string, charIndex);
    }
  }

  Kospel.SourceMap = SourceMap;
  Kospel.loadText = loadText;
  Kospel.loadedTokens = tokens;
  Kospel.lineColumn = lineColumn;
  Kospel.isWhiteSpace = isWhiteSpace;
})(typeof window !== 'undefined' ? (window.Kospel = window.Kospel || {}) : module.exports);
