// The example programs that the page offers to open.
'use strict';

(function (Kospel) {
  Kospel.Examples = [
    {
      name: 'Squares',
      source: `[ A subroutine that draws a square, called twice. ]
: SQUARE
  ASSIGN I 0
  { I < 4 ? FORWARD 50 TURN 90 ADD I 1 }
;
FG 14 SQUARE
TURN 45 FG 12 SQUARE
`,
    },
    {
      name: 'Rosette',
      source: `[ Circles around the centre, one colour each. ]
BG 0
ASSIGN N 0
{ N < 36 ?
  ASSIGN C N MOD C 15 ADD C 1 FG C
  PENUP FORWARD 90 PENDN
  CIRCLE 60
  PENUP FORWARD -90 PENDN
  TURN 10
  ADD N 1
}
`,
    },
    {
      name: 'Spiral',
      source: `[ A square spiral that grows by 4 pixels a side. ]
BG 0 FG 10
ASSIGN L 4
{ L < 400 ? FORWARD L TURN 89 ADD L 4 }
`,
    },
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
      name: 'Random lines',
      source: `[ Lines to random points in random colours. ]
BG 0
ASSIGN I 0
{ I < 200 ?
  ASSIGN X 0 RAND X 640
  ASSIGN Y 0 RAND Y 480
  ASSIGN C 0 RAND C 15 ADD C 1 FG C
  GOTO X Y
  ADD I 1
}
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
  ];
})(window.Kospel = window.Kospel || {});
