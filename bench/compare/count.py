"""The counting loop: 1000 x 1000 iterations, each comparing, adding twice and
taking a remainder, in a program that has opened its turtle screen."""
import turtle

screen = turtle.Screen()
screen.setup(640, 480)
screen.tracer(0)
s = 0
i = 0
while i < 1000:
    j = 0
    while j < 1000:
        j += 1
        s = (s + j) % 997
    i += 1
screen.update()
with open("result.txt", "w") as f:
    print(s, file=f)
