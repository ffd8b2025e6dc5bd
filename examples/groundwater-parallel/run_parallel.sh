#!/bin/sh
# Runs the groundwater example with its model runs made by four runners on
# this machine. Lays out the work directory runs/: the example's files and
# the model (as ./gwmodel) for the program, and one directory per runner,
# runs/r1 to runs/r4, with what the model needs there: the template, the
# instruction files and the model. Only the owner may write into a runner
# directory, since whoever can write there can make the runner run commands.
#
# Usage, from examples/groundwater-parallel:
#   sh run_parallel.sh [build directory, default ../../build/default]
set -eu
build=$(cd "${1:-../../build/default}" && pwd)
for program in kalvorin kalvorin-runner examples/gwmodel; do
  [ -x "$build/$program" ] || {
    echo "$build/$program is missing: build first (cmake --preset default && cmake --build --preset example)" >&2
    exit 1
  }
done

rm -rf runs
mkdir -p runs
cp groundwater-parallel.in ../groundwater/aquifer.tpl ../groundwater/heads.ins \
   ../groundwater/flows.ins ../groundwater/heads.cov runs/
ln -s "$build/examples/gwmodel" runs/gwmodel
cd runs

pids=""
end_runners() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
}
trap end_runners EXIT INT TERM
for name in r1 r2 r3 r4; do
  mkdir "$name"
  chmod 700 "$name"
  cp aquifer.tpl heads.ins flows.ins "$name/"
  ln -s "$build/examples/gwmodel" "$name/gwmodel"
  "$build/kalvorin-runner" "$name" > "$name.log" 2>&1 &
  pids="$pids $!"
done

# The program tells the runners to stop at its end; the trap ends any that
# it never reached.
"$build/kalvorin" groundwater-parallel.in
