"""10,000 circles: 100 x 100 iterations of a circle round the centre, radius
10 to 208 pixels. The module draws a circle from a point on it, so the turtle
goes there first with the pen up."""
import turtle

screen = turtle.Screen()
screen.setup(640, 480)
screen.tracer(0)
t = turtle.Turtle()
t.hideturtle()
i = 0
while i < 100:
    j = 0
    while j < 100:
        r = j * 2 + 10
        t.penup()
        t.goto(0, -r)
        t.pendown()
        t.circle(r)
        j += 1
    i += 1
screen.update()
