// A program as the page gives it to the interpreter, its UTF-8 bytes, and
// the way back from byte offsets (as the worker reports places, from the
// loader's record) to the editor's characters.
'use strict';

(function (Kospel) {
  function isWhiteSpace(code) {
    return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  }

  class ProgramText {
    constructor(string) {
      this.string = string;
      this.bytes = new TextEncoder().encode(string);
      // The index in the string of every byte's character; one past the end
      // for the end.
      this.charOf = new Int32Array(this.bytes.length + 1);
      // And the first byte of every character.
      this.byteOf = new Int32Array(string.length + 1);
      let b = 0;
      for (let i = 0; i < string.length; i++) {
        const code = string.codePointAt(i);
        const size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        this.byteOf[i] = b;
        if (code >= 0x10000) this.byteOf[i + 1] = b;
        for (let k = 0; k < size; k++) this.charOf[b++] = i;
        if (code >= 0x10000) i++;
      }
      this.charOf[b] = string.length;
      this.byteOf[string.length] = b;
    }

    // The bytes [from, to) of the character range.
    byteRange([from, to]) {
      const last = this.string.length;
      return [this.byteOf[Math.max(0, Math.min(from, last))], this.byteOf[Math.max(0, Math.min(to, last))]];
    }

    // The characters [from, to) of the byte range, widened to whole
    // characters, without the white space at its end; null for none.
    charRange(range) {
      if (!range) return null;
      let [from, to] = range;
      // A place at the very end (the text ran out) marks its last character.
      if (from >= this.bytes.length && this.bytes.length > 0) {
        from = this.bytes.length - 1;
        while (from > 0 && (this.bytes[from] & 0xc0) === 0x80) from--;
        to = this.bytes.length;
      }
      from = Math.max(0, Math.min(from, this.bytes.length));
      to = Math.max(from, Math.min(to, this.bytes.length));
      while (to < this.bytes.length && (this.bytes[to] & 0xc0) === 0x80) to++;
      let start = this.charOf[from];
      let end = this.charOf[to];
      while (end > start && isWhiteSpace(this.string.charCodeAt(end - 1))) end--;
      if (end === start && start < this.string.length) end = start + 1;
      return [start, end];
    }

    // The end of the token that the character before index ends in: index
    // itself when white space or the text's end follows it.
    tokenEnd(index) {
      let end = index;
      while (end > 0 && end < this.string.length && !isWhiteSpace(this.string.charCodeAt(end)) &&
        this.string.charCodeAt(end) !== 0x5b) end++;
      return end;
    }
  }

  Kospel.ProgramText = ProgramText;
})(window.Kospel = window.Kospel || {});
