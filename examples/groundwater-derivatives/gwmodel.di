# Derivatives interface of gwmodel: with --derivatives the model writes the
# derivatives of its results to derivs.dat, after one header line.
derivs.dat
1
8 5
# One row per result (the order of the results file), one column per
# parameter.
ROW/DEP
(FREE)
PARAMETERS
k1 k2 k3 k4 rech
DEPENDENTS
h_w1 h_w2 h_w3 h_w4 h_w5 h_w6
q_left q_right
