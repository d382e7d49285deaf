// The 640x480 screen on the page: frames of colour indices shown in their
// palette's colours on one canvas, and the turtle drawn on a second canvas
// above it, so that the picture itself (and its PNG) holds only the screen.
'use strict';

(function (Kospel) {
  const Width = 640;
  const Height = 480;

  class ScreenView {
    constructor(canvas, turtleCanvas) {
      this.canvas = canvas;
      this.context = canvas.getContext('2d');
      this.turtleContext = turtleCanvas.getContext('2d');
      this.image = this.context.createImageData(Width, Height);
      this.pending = null;  // the latest frame not drawn yet
      this.turtle = null;
      this.showTurtle = true;
      this.scheduled = false;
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
      const rgba = this.image.data;
      for (let i = 0, o = 0; i < pixels.length; i++, o += 4) {
        const p = pixels[i] * 3;
        rgba[o] = palette[p];
        rgba[o + 1] = palette[p + 1];
        rgba[o + 2] = palette[p + 2];
        rgba[o + 3] = 255;
      }
      this.context.putImageData(this.image, 0, 0);
      this.turtle = frame.turtle;
      this.drawTurtle();
    }

    clear() {
      this.pending = null;
      this.context.fillStyle = '#000';
      this.context.fillRect(0, 0, Width, Height);
      this.turtle = null;
      this.drawTurtle();
    }

    setShowTurtle(show) {
      this.showTurtle = show;
      this.drawTurtle();
    }

    // A triangle at the turtle's position pointing along its heading: heading
    // 0 points down the screen and the heading grows counter-clockwise, as
    // FORWARD moves. Filled while the pen is down, hollow while it is up.
    drawTurtle() {
      const ctx = this.turtleContext;
      ctx.clearRect(0, 0, Width, Height);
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
