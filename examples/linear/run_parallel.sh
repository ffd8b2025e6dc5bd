#!/bin/sh
# Runs the straight-line example with its model runs made by four runners on
# this machine. Each runner gets a directory of its own under runners/ with
# what the model needs (its template, instruction file and model script);
# only the owner may write there, since whoever can write into a runner
# directory can make the runner run commands.
#
# Usage, from examples/linear:  sh run_parallel.sh [directory of the programs]
set -eu
bin=${1:-../../build/default}
kalvorin="$bin/kalvorin"
runner="$bin/kalvorin-runner"
[ -x "$kalvorin" ] && [ -x "$runner" ] || {
  echo "build the programs first (cmake --preset default && cmake --build --preset default)" >&2
  exit 1
}

pids=""
stop_runners() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
}
trap stop_runners EXIT INT TERM

for name in r1 r2 r3 r4; do
  dir="runners/$name"
  mkdir -p "$dir"
  chmod 700 "$dir"
  cp line.tpl line.ins model.sh "$dir/"
  "$runner" "$dir" > "runners/$name.log" 2>&1 &
  pids="$pids $!"
done

# The program tells the runners to stop at its end; the trap ends any that
# is still waiting (one the program never reached).
status=0
"$kalvorin" linear_parallel.in || status=$?
exit $status
