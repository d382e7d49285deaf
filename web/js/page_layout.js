// The page's layout: the size of the picture, which the rest of the page
// flows around (playground.css places the parts), and the picture alone on
// the whole screen.
/* global KospelTables */
'use strict';

(function (Kospel) {
  // On a wide page the program keeps this share of the width, and at least
  // this many pixels; the result under the picture, its status line and a
  // little more, about this many.
  const EditorShare = 0.3;
  const EditorMinWidth = 440;
  const ResultRoom = 60;
  // The picture is never fitted smaller than this, and is drawn at this
  // height at its own size; Help or a lesson takes at most this share of the
  // window's height, and at least this many pixels.
  const MinPictureHeight = 240;
  const ScreenHeight = KospelTables.screen.height;
  const GuideShare = 0.45;
  const GuideMinHeight = 200;

  // Sizes the picture now and whenever the window or the full screen
  // changes; say(words) tells what went wrong. Returns the sizing, for a
  // change of the page's parts (Help or a lesson opened or closed).
  Kospel.layPage = (view, screenBox, say) => {
    // The picture takes the room it has at 4:3: beside the program and its
    // trace on a wide screen, leaving the program a good part of the width and
    // the result a few lines below the picture; below the program on a narrow
    // one, where Run, the program and the picture share the first screenful;
    // on the whole screen when asked.
    function fitScreen() {
      if (document.fullscreenElement === screenBox) {
        const size = Kospel.ScreenView.fitted(window.innerWidth, window.innerHeight);
        screenBox.style.setProperty('--shown-width', size.width + 'px');
        screenBox.style.setProperty('--shown-height', size.height + 'px');
        return;
      }
      const wide = window.matchMedia('(min-width: 900px)').matches;
      const main = document.querySelector('main');
      const top = screenBox.getBoundingClientRect().top - document.body.getBoundingClientRect().top;
      if (wide) {
        const width = main.clientWidth - Math.max(EditorMinWidth, main.clientWidth * EditorShare) - 24;
        // Help or a lesson, when open, stands under the picture, as wide as
        // the column may be and as high as a share of the window, leaving
        // the picture room for its smallest size.
        const guide = document.querySelector('.guide:not([hidden])');
        // The row under the picture wraps by the picture's width: fitted once
        // to learn its height, then again with it.
        for (let pass = 0; pass < 2; pass++) {
          const under = document.querySelector('.under-screen').offsetHeight +
            document.querySelector('.timeline-row').offsetHeight + 8;
          const room = window.innerHeight - top - under - ResultRoom - 16;
          // The picture keeps its own size where the guide still has its
          // least beside it; otherwise it gives way down to its smallest.
          const beside = (pictureHeight) => Math.min(window.innerHeight * GuideShare, room - pictureHeight - 8);
          const guideHeight = !guide ? 0
            : beside(ScreenHeight) >= GuideMinHeight ? beside(ScreenHeight)
              : Math.max(GuideMinHeight, beside(MinPictureHeight));
          main.style.setProperty('--guide-height', guideHeight + 'px');
          const height = room - (guide ? guideHeight + 8 : 0);
          view.fit(screenBox, width, Math.max(height, MinPictureHeight));
          main.style.setProperty('--picture-width', guide ? width + 'px' : screenBox.style.width);
        }
      } else {
        view.fit(screenBox, main.clientWidth - 16, window.innerHeight * 0.45);
      }
    }
    document.getElementById('full-screen').addEventListener('click', () => {
      if (!screenBox.requestFullscreen) return;
      screenBox.requestFullscreen().catch((error) => {
        say('The picture cannot be shown on the whole screen here: ' + error.message);
      });
    });
    document.addEventListener('fullscreenchange', fitScreen);
    window.addEventListener('resize', fitScreen);
    fitScreen();
    return fitScreen;
  };
})(window.Kospel = window.Kospel || {});
