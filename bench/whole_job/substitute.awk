# The floor's template step: writes the model input file of run RUN from the
# template, every parameter space @name@ replaced by the parameter's value
# right-aligned in the space; run RUN > 0 perturbs parameter number RUN by
# 1 per cent. Reads values.txt (name, start value) before the template.
FNR == NR { value[$1] = $2; order[++n] = $1; next }
FNR == 1 { if (RUN > 0) value[order[RUN]] *= 1.01; next }
{
  line = $0
  out = ""
  while ((a = index(line, "@")) > 0) {
    rest = substr(line, a + 1)
    b = index(rest, "@")
    name = substr(rest, 1, b - 1)
    gsub(/ /, "", name)
    width = b + 1
    text = sprintf("%." (width - 7) "g", value[name])
    out = out substr(line, 1, a - 1) sprintf("%" width "s", text)
    line = substr(rest, b + 1)
  }
  print out line
}
