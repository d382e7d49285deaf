"""100,000 steps drawn: 100 x 1000 iterations of a 150-pixel line and a turn,
with the screen updated once at the end."""
import turtle

screen = turtle.Screen()
screen.setup(640, 480)
screen.tracer(0)
t = turtle.Turtle()
t.hideturtle()
i = 0
while i < 100:
    j = 0
    while j < 1000:
        t.forward(150)
        t.left(121)
        j += 1
    i += 1
screen.update()
