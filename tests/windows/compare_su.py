#!/usr/bin/env python3
"""Compares two "_su" files: words that are no numbers must be equal, numbers
equal to a relative 1e-9 (the C libraries of two systems may round a
transcendental function differently in the last bit). Prints whether the
files are the same bytes.

    compare_su.py FIRST SECOND
"""
import sys

RELATIVE = 1e-9


def number(word):
    try:
        return float(word)
    except ValueError:
        return None


def main(first_name, second_name):
    with open(first_name, "rb") as f:
        first = f.read()
    with open(second_name, "rb") as f:
        second = f.read()
    if first == second:
        print("identical bytes")
        return 0
    first_lines = first.decode().splitlines()
    second_lines = second.decode().splitlines()
    if len(first_lines) != len(second_lines):
        print(f"{len(first_lines)} lines against {len(second_lines)}")
        return 1
    worst = 0.0
    for n, (a_line, b_line) in enumerate(zip(first_lines, second_lines), 1):
        a_words, b_words = a_line.split(), b_line.split()
        if len(a_words) != len(b_words):
            print(f"line {n}: {len(a_words)} words against {len(b_words)}")
            return 1
        for a, b in zip(a_words, b_words):
            x, y = number(a), number(b)
            if x is None or y is None:
                if a != b:
                    print(f"line {n}: {a!r} against {b!r}")
                    return 1
                continue
            scale = max(abs(x), abs(y))
            difference = abs(x - y) / scale if scale > 0 else 0.0
            worst = max(worst, difference)
            if difference > RELATIVE:
                print(f"line {n}: {a} against {b}, relative difference {difference:.3g}")
                return 1
    print(f"equal to a relative {RELATIVE:g} (largest difference {worst:.3g}), not the same bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
