// The screen on the page: frames of colour indices shown in their
// palette's colours on one canvas, and the turtle (and the grid, when asked
// for) drawn on a second canvas above it, so that the picture itself (and
// its PNG) holds only the screen. The canvases are scaled to the room they
// have at 4:3, by a whole number where one fits, so pixels stay crisp.
/* global KospelTables */
'use strict';

(function (Kospel) {
  const Screen = KospelTables.screen;
  const Width = Screen.width;
  const Height = Screen.height;
  // The screen and the turtle before any run: the blue of a cleared screen,
  // the turtle at the centre pointing down the screen with its pen down.
  const StartBackground = Screen.start_background;
  const StartTurtle = {
    x: Screen.start_turtle.x, y: Screen.start_turtle.y, heading: Screen.start_turtle.heading,
    penDown: Screen.start_turtle.pen_down,
  };
  const GridStep = 40;
  const ColourNames = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey', 'dark grey',
    'light blue', 'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'white'];

  // A colour's name: the standard colour whose value the palette entry has
  // (after BG, entry 0 has another's), or its value.
  function colourName(palette, index) {
    const o = index * 3;
    const [r, g, b] = [palette[o], palette[o + 1], palette[o + 2]];
    if (index !== 0) return ColourNames[index];
    if (r === 0 && g === 0 && b === 0) return ColourNames[0];
    for (let c = 1; c < 16; c++) {
      if (palette[c * 3] === r && palette[c * 3 + 1] === g && palette[c * 3 + 2] === b) return ColourNames[c];
    }
    return `rgb(${r}, ${g}, ${b})`;
  }

  // Where a box stands on the screen, in words: its middle's third across
  // and down, or the whole screen.
  function region(x0, y0, x1, y1) {
    if (x1 - x0 > Width * 0.7 && y1 - y0 > Height * 0.7) return 'across the whole screen';
    const across = ['left', 'centre', 'right'][Math.min(2, Math.floor(((x0 + x1) / 2 / Width) * 3))];
    const down = ['top', 'middle', 'bottom'][Math.min(2, Math.floor(((y0 + y1) / 2 / Height) * 3))];
    if (across === 'centre' && down === 'middle') return 'in the middle';
    if (across === 'centre') return `at the ${down}`;
    if (down === 'middle') return `at the ${across}`;
    return `at the ${down} ${across}`;
  }

  class ScreenView {
    constructor(canvas, turtleCanvas) {
      this.canvas = canvas;
      this.context = canvas.getContext('2d');
      this.turtleContext = turtleCanvas.getContext('2d');
      this.image = this.context.createImageData(Width, Height);
      this.pending = null;  // the latest frame not drawn yet
      this.turtle = null;
      this.showTurtle = true;
      this.showGrid = false;
      this.scheduled = false;
    }

    // The size of the screen in CSS pixels that fits width x height at 4:3:
    // a whole number of device pixels for each of its pixels where two or
    // more fit (crisp and even), otherwise as large as fits (still crisp,
    // drawn pixelated).
    static fitted(width, height) {
      const scale = Math.max(0, Math.min(width / Width, height / Height));
      const ratio = window.devicePixelRatio || 1;
      const shown = scale * ratio >= 2 ? Math.floor(scale * ratio) / ratio : scale;
      return { width: Math.floor(Width * shown), height: Math.floor(Height * shown) };
    }

    // Sizes the screen's box to fit width x height CSS pixels.
    fit(box, width, height) {
      const size = ScreenView.fitted(width, height);
      box.style.width = size.width + 'px';
      box.style.height = size.height + 'px';
    }

    // The screen's pixel under a point of the page, or null off the screen.
    pixelAt(clientX, clientY) {
      const r = this.canvas.getBoundingClientRect();
      const x = Math.floor(((clientX - r.left) / r.width) * Width);
      const y = Math.floor(((clientY - r.top) / r.height) * Height);
      if (x < 0 || y < 0 || x >= Width || y >= Height) return null;
      return { x, y };
    }

    // Takes a frame; only the latest one of each animation frame is drawn.
    show(frame) {
      this.pending = frame;
      if (this.scheduled) return;
      this.scheduled = true;
      requestAnimationFrame(() => {
        this.scheduled = false;
        this.drawNow();
      });
    }

    // Draws the pending frame at once (at the end of a run, before a save).
    drawNow() {
      const frame = this.pending;
      if (!frame) return;
      this.pending = null;
      const { pixels, palette } = frame;
      this.lastPixels = pixels;
      this.lastPalette = palette;
      // Each index's colour as one word of the image's bytes (red first in
      // memory, whatever the machine's byte order), a word a pixel.
      const colours = new Uint32Array(16);
      const bytes = new Uint8Array(colours.buffer);
      for (let c = 0; c < 16; c++) {
        bytes[4 * c] = palette[3 * c];
        bytes[4 * c + 1] = palette[3 * c + 1];
        bytes[4 * c + 2] = palette[3 * c + 2];
        bytes[4 * c + 3] = 255;
      }
      const words = new Uint32Array(this.image.data.buffer);
      for (let i = 0; i < pixels.length; i++) words[i] = colours[pixels[i] & 15];
      this.context.putImageData(this.image, 0, 0);
      this.turtle = frame.turtle;
      this.drawTurtle();
    }

    // The picture in words, for a screen reader: the background by its
    // colour (BG changes the colour of index 0), then each colour drawn with
    // the room it takes and where it stands, and the turtle.
    describe() {
      const pixels = this.lastPixels;
      const palette = this.lastPalette;
      if (!pixels || !palette) return 'a blue background, nothing drawn';
      const counts = new Array(16).fill(0);
      const box = Array.from({ length: 16 }, () => [Width, Height, -1, -1]);
      for (let y = 0, i = 0; y < Height; y++) {
        for (let x = 0; x < Width; x++, i++) {
          const c = pixels[i] & 15;
          counts[c]++;
          const b = box[c];
          if (x < b[0]) b[0] = x;
          if (y < b[1]) b[1] = y;
          if (x > b[2]) b[2] = x;
          if (y > b[3]) b[3] = y;
        }
      }
      const parts = [`a ${colourName(palette, 0)} background`];
      const drawn = counts.map((n, c) => [n, c]).filter(([n, c]) => c !== 0 && n > 0).sort((a, b) => b[0] - a[0]);
      if (drawn.length === 0) parts.push('nothing drawn');
      for (const [n, c] of drawn.slice(0, 5)) {
        const [x0, y0, x1, y1] = box[c];
        const share = (100 * n) / pixels.length;
        parts.push(`${colourName(palette, c)} ${share < 1 ? 'under 1' : Math.round(share)}% ` +
          `${region(x0, y0, x1, y1)} (x ${x0} to ${x1}, y ${y0} to ${y1})`);
      }
      if (drawn.length > 5) parts.push(`and ${drawn.length - 5} more colours`);
      const t = this.turtle;
      if (t) parts.push(`the turtle at x ${t.x}, y ${t.y}, heading ${t.heading}, pen ${t.penDown ? 'down' : 'up'}`);
      return parts.join('; ');
    }

    // The start screen: what a run shows before its first action.
    clear() {
      this.pending = null;
      this.lastPixels = null;
      this.lastPalette = null;
      this.context.fillStyle = StartBackground;
      this.context.fillRect(0, 0, Width, Height);
      this.turtle = StartTurtle;
      this.drawTurtle();
    }

    setShowTurtle(show) {
      this.showTurtle = show;
      this.drawTurtle();
    }

    setShowGrid(show) {
      this.showGrid = show;
      this.drawTurtle();
    }

    drawGrid(ctx) {
      ctx.save();
      ctx.lineWidth = 1;
      for (let x = 0; x <= Width; x += GridStep) {
        ctx.strokeStyle = x === Width / 2 ? 'rgba(255,255,255,0.55)' : 'rgba(255,255,255,0.22)';
        ctx.beginPath();
        ctx.moveTo(x + 0.5, 0);
        ctx.lineTo(x + 0.5, Height);
        ctx.stroke();
      }
      for (let y = 0; y <= Height; y += GridStep) {
        ctx.strokeStyle = y === Height / 2 ? 'rgba(255,255,255,0.55)' : 'rgba(255,255,255,0.22)';
        ctx.beginPath();
        ctx.moveTo(0, y + 0.5);
        ctx.lineTo(Width, y + 0.5);
        ctx.stroke();
      }
      ctx.restore();
    }

    // A triangle at the turtle's position pointing along its heading: heading
    // 0 points down the screen and the heading grows counter-clockwise, as
    // FORWARD moves. Filled while the pen is down, hollow while it is up.
    drawTurtle() {
      const ctx = this.turtleContext;
      ctx.clearRect(0, 0, Width, Height);
      if (this.showGrid) this.drawGrid(ctx);
      const t = this.turtle;
      if (!this.showTurtle || !t) return;
      const angle = (t.heading * Math.PI) / 180;
      const dx = Math.sin(angle);
      const dy = Math.cos(angle);
      const tip = [t.x + dx * 15, t.y + dy * 15];
      const left = [t.x - dx * 5 + dy * 5, t.y - dy * 5 - dx * 5];
      const right = [t.x - dx * 5 - dy * 5, t.y - dy * 5 + dx * 5];
      ctx.beginPath();
      ctx.moveTo(tip[0], tip[1]);
      ctx.lineTo(left[0], left[1]);
      ctx.lineTo(right[0], right[1]);
      ctx.closePath();
      ctx.lineWidth = 2;
      ctx.strokeStyle = 'rgba(0, 0, 0, 0.8)';
      ctx.stroke();
      ctx.lineWidth = 1;
      ctx.strokeStyle = 'rgb(255, 160, 0)';
      ctx.stroke();
      if (t.penDown) {
        ctx.fillStyle = 'rgba(255, 160, 0, 0.6)';
        ctx.fill();
      }
    }

    // The picture as a PNG blob, without the turtle.
    toPng(callback) {
      this.drawNow();
      this.canvas.toBlob(callback, 'image/png');
    }
  }

  Kospel.ScreenView = ScreenView;
})(window.Kospel = window.Kospel || {});
