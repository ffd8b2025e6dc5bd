#!/bin/sh
# The process model of the example: reads line.par, writes line.out.
awk '
  $1 == "intercept" { a = $3 }
  $1 == "slope"     { b = $3 }
  END {
    print "simulated values of y = a + b*x"
    for (x = 1; x <= 5; x++) printf "%d %.10e\n", x, a + b * x
  }
' line.par > line.out
