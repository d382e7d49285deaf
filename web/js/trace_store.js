// The trace of a run as the worker hands it over: pieces of UTF-8 bytes,
// taken as they come (moved, not copied) and turned into text only when
// something reads it: the panel its last lines, Save trace and the tests the
// whole. A run at full speed makes tens of megabytes a second; decoding and
// copying them as they come would cost more than the run itself.
'use strict';

(function (Kospel) {
  // The whole trace is kept up to Limit bytes, then only its latest half.
  const Limit = 16 * 1024 * 1024;
  // The panel's lines are looked for in at most this many bytes from the end.
  const TailBytes = 256 * 1024;

  class TraceStore {
    constructor() {
      this.clear();
    }

    clear() {
      this.chunks = [];
      this.size = 0;          // bytes held
      this.received = 0;      // bytes received, the dropped ones included
      this.dropped = false;   // the trace's beginning has been let go
      this.cached = '';
      this.cachedCount = 0;   // chunks the cached text was made of
    }

    add(bytes) {
      this.chunks.push(bytes);
      this.size += bytes.length;
      this.received += bytes.length;
      if (this.size > Limit) {
        while (this.size > Limit / 2) this.size -= this.chunks.shift().length;
        this.dropped = true;
        this.cachedCount = 0;
        this.cached = '';
      }
    }

    // The whole trace held, as text. Pieces may split a character; one
    // decoder that streams over them joins it up.
    text() {
      if (this.cachedCount === 0) {
        this.decoder = new TextDecoder('utf-8');
        this.cached = '';
      }
      for (; this.cachedCount < this.chunks.length; this.cachedCount++) {
        this.cached += this.decoder.decode(this.chunks[this.cachedCount], { stream: true });
      }
      return this.cached;
    }

    joined() {
      const bytes = new Uint8Array(this.size);
      let at = 0;
      for (const c of this.chunks) {
        bytes.set(c, at);
        at += c.length;
      }
      return bytes;
    }

    // The last count lines, and whether there are more before them.
    tail(count) {
      let i = this.chunks.length;
      let bytes = 0;
      while (i > 0 && bytes < TailBytes) bytes += this.chunks[--i].length;
      const parts = this.chunks.slice(i);
      const joined = new Uint8Array(parts.reduce((n, c) => n + c.length, 0));
      let at = 0;
      for (const c of parts) {
        joined.set(c, at);
        at += c.length;
      }
      const text = new TextDecoder('utf-8').decode(joined);
      let cut = text.length;
      let lines = 0;
      while (cut > 0 && lines < count) {
        cut = text.lastIndexOf('\n', cut - 1);
        if (cut < 0) cut = 0;
        lines++;
      }
      return { text: text.slice(cut), more: cut > 0 || i > 0 || this.dropped };
    }

    blob() {
      return new Blob(this.chunks, { type: 'text/plain' });
    }
  }

  Kospel.TraceStore = TraceStore;
})(window.Kospel = window.Kospel || {});
