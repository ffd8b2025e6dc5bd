vtf @
# Input of gwmodel: steady confined flow between two rivers. KALVORIN
# writes it as aquifer.dat before every model run.
length      1000
cells       100
thickness   10
width       2000
# river stages (m) above the datum (m)
datum       99
head_left   @hleft        @
head_right  @hright       @
recharge    @rech         @
# zone: start (m from the left river), hydraulic conductivity (m/d)
zone    0   @k1           @
zone  200   @k2           @
zone  500   @k3           @
zone  800   @k4           @
# well: name, distance from the left river (m)
well  w1     80
well  w2    230
well  w3    370
well  w4    520
well  w5    660
well  w6    910
