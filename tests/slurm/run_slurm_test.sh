#!/bin/bash
# The bundled groundwater example with its model runs made by four runners
# that a real single-node Slurm cluster starts through kalvorin-slurm: its
# "_su" file must equal the serial run's, every runner must have made runs,
# and at least two runs must have been made at the same time. Every process
# it starts is ended, and the whole test is bounded in time.
#
#   tests/slurm/run_slurm_test.sh [build directory, default build/default]
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$top/build/default}" && pwd)
source "$here/single_node_cluster.sh"

work=$(mktemp -d /tmp/kalvorin-slurm-test.XXXXXX)
cleanup() {
  if [ -f "$work/shared/slurm_job" ]; then "$build/kalvorin-slurm" stop "$work/shared" || true; fi
  stop_cluster
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "slurm test: $*" >&2; exit 1; }

for program in kalvorin kalvorin-runner kalvorin-slurm examples/gwmodel; do
  [ -x "$build/$program" ] || fail "$build/$program is missing"
done
start_cluster || fail "the single-node cluster did not start"

# The model directory every runner is copied from, and the main input
# without its parallel blocks.
example=$top/examples/groundwater-parallel
mkdir -p "$work/model" "$work/serial" "$work/parallel"
cp "$top/examples/groundwater/aquifer.tpl" "$top/examples/groundwater/heads.ins" \
   "$top/examples/groundwater/flows.ins" "$work/model/"
# The model, timed: each run logs its start and end (with the directory it
# ran in) and takes long enough for runs on several runners to overlap.
cat > "$work/model/gwmodel" <<MODEL
#!/bin/sh
echo "start \$(date +%s.%N) \$(pwd)" >> "$work/times.log"
sleep 0.5
"$build/examples/gwmodel" "\$@"
status=\$?
echo "end \$(date +%s.%N) \$(pwd)" >> "$work/times.log"
exit \$status
MODEL
chmod 755 "$work/model/gwmodel"
sed '/^BEGIN PARALLEL_CONTROL/,$d' "$example/groundwater-parallel.in" > "$work/problem.in"
for dir in serial parallel; do
  cp "$work/model/"* "$work/$dir/"
  cp "$top/examples/groundwater/heads.cov" "$work/$dir/"
done

cp "$work/problem.in" "$work/serial/run.in"
(cd "$work/serial" && timeout 120 "$build/kalvorin" run.in > console.txt 2>&1) ||
  fail "the serial run failed: $(tail -5 "$work/serial/KALVORIN.out")"

: > "$work/times.log"
timeout 60 "$build/kalvorin-slurm" start "$work/model" 4 "$work/shared" > /dev/null ||
  fail "kalvorin-slurm start failed"
cat "$work/problem.in" "$work/shared/parallel_runners.in" > "$work/parallel/run.in"
(cd "$work/parallel" && timeout 300 "$build/kalvorin" run.in > console.txt 2>&1) ||
  fail "the parallel run failed: $(tail -20 "$work/parallel/KALVORIN.out")"

su=$(cd "$work/serial" && ls ./*._su)
cmp -s "$work/serial/$su" "$work/parallel/$su" || fail "the _su files differ"
grep -q "Status of runners:" "$work/parallel/console.txt" ||
  fail "the parallel run made no use of the runners"
for i in 1 2 3 4; do
  grep -q "^start .* $work/shared/runner$i\$" "$work/times.log" ||
    fail "runner $i made no run"
done
# The most runs under way at one moment, from the start and end times.
most=$(awk '{ print $2, ($1 == "start" ? 1 : -1) }' "$work/times.log" | sort -n -k1,1 -k2,2n |
  awk '{ now += $2; if (now > most) most = now } END { print most + 0 }')
[ "$most" -ge 2 ] || fail "the runners ran one after another (at most $most run at a time)"
echo "slurm test: the _su file of 4 Slurm runners equals the serial run's;" \
  "every runner made runs, up to $most at the same time"
