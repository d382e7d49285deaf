"""Class tests placeholder."""
TESTS = []
