vtf #
intercept = #intercept     #
slope     = #slope         #
