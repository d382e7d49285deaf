// The example programs that the page offers to open: those of the
// repository's examples folder, then a few that show the page's own parts.
/* global KospelRepositoryExamples */
'use strict';

(function (Kospel) {
  const repository = typeof KospelRepositoryExamples !== 'undefined' ? KospelRepositoryExamples : [];
  Kospel.Examples = repository.concat([
    {
      name: 'Arcs and ellipses',
      source: `[ Ellipses of every colour, then arcs around the centre. ]
ASSIGN A 300 ASSIGN C 15
{ A > 20 ? FG C ELLIPSE A 200 SUB A 20 SUB C 1 }
FG 14
ASSIGN D 0
{ D < 360 ? POINT D ARC 100 45 ADD D 90 }
FG 0 CIRCLE 20
`,
    },
    {
      name: 'Star and WAIT',
      source: `[ Draws a star, waits for a key, then colours the background. ]
: STAR
  ASSIGN K 0
  { K < 5 ? FORWARD 200 TURN 144 ADD K 1 }
;
PENUP GOTO 220 170 PENDN POINT 90
FG 14 STAR
WAIT
BG 4
`,
    },
    {
      name: 'An error',
      source: `[ The run stops at a name that is no variable. ]
ASSIGN SIDE 80
FORWARD SIDE TURN 90
FORWARD SIDES
`,
    },
  ]);
})(window.Kospel = window.Kospel || {});
