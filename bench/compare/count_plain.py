"""The counting loop in plain Python, as one would write it without a turtle
screen: 1000 x 1000 iterations, each adding and taking a remainder, the loops
counted by range, Python's fastest ordinary loop."""
s = 0
for i in range(1000):
    for j in range(1, 1001):
        s = (s + j) % 997
with open("result.txt", "w") as f:
    print(s, file=f)
