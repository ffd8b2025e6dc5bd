#!/usr/bin/env bash
# Times the global screening (GLOBAL = MORRIS) on the large case of the
# whole-run benchmark: 200 parameters with bounds (half and twice their start
# values), 20,000 observations, r trajectories (default 10: 2,010 model runs
# of the trivial model), against the same run without the screening.
#
#   bench/run_morris_job.sh [BUILD_DIR [REPEATS [TRAJECTORIES]]]
#
# Without BUILD_DIR it builds the bench preset into build/bench first. Each
# figure is the median of REPEATS runs (default 3); peak memory comes from
# /usr/bin/time when present.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
repeats=${2:-3}
trajectories=${3:-10}
if [[ $# -ge 1 ]]; then
  build=$(cd "$1" && pwd)
else
  build=$root/build/bench
  (cd "$root" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench --target kalvorin bench_linear_model bench_make_case >/dev/null)
fi
dir=$build/morris_job
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/bench_make_case" "$dir" 200 20000 3
ln -s "$build/bench/bench_linear_model" "$dir/bench_linear_model"
cd "$dir"

# The case with two more columns of bounds, then with the screening on.
awk '
  /BEGIN PARAMETER_DATA TABLE/ { inside = 1; print; next }
  inside && /NCOL=3/ { sub("NCOL=3", "NCOL=5"); print; next }
  inside && /PARAMNAME STARTVALUE ADJUSTABLE/ { print $0 " LOWERBOUND UPPERBOUND"; next }
  inside && /END PARAMETER_DATA/ { inside = 0; print; next }
  inside { print $0 " " $2 * 0.5 " " $2 * 2; next }
  { print }' case.in > bounds.in
awk -v r="$trajectories" '{ print } /^  VERBOSE/ { print "  GLOBAL = MORRIS  MORRIS_TRAJECTORIES = " r }' \
  bounds.in > morris.in

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Median seconds and largest peak (MiB) of REPEATS runs on INPUT.
measure() {
  local input=$1 times=() peak=0 start kib
  for ((rep = 0; rep < repeats; rep++)); do
    start=$(date +%s%N)
    if [[ -x /usr/bin/time ]]; then
      /usr/bin/time -f %M -o peak.kib "$build/kalvorin" "$input" > console.txt 2>&1
      kib=$(tail -n 1 peak.kib)
    else
      "$build/kalvorin" "$input" > console.txt 2>&1
      kib=0
    fi
    grep -q "Normal termination of KALVORIN" KALVORIN.out || { echo "kalvorin failed on $input in $PWD" >&2; exit 1; }
    times+=("$(echo "$(( $(date +%s%N) - start ))" | awk '{ printf "%.3f", $1 / 1e9 }')")
    ((kib > peak)) && peak=$kib
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')"
}

read -r plain plain_peak <<< "$(measure bounds.in)"
read -r morris morris_peak <<< "$(measure morris.in)"
runs=$((trajectories * 201))
printf '%-22s %10s %9s\n' run seconds "peak MiB"
printf '%-22s %10s %9s\n' "without the screening" "$plain" "$plain_peak"
printf '%-22s %10s %9s\n' "GLOBAL = MORRIS" "$morris" "$morris_peak"
awk -v a="$morris" -v b="$plain" -v n="$runs" \
  'BEGIN { printf "screening: %.3f s for %d model runs, %.2f ms a run\n", a - b, n, (a - b) / n * 1000 }'
ls -l case.morris.csv case.morris_obs.csv case.morris_design.csv | awk '{ print $5, $9 }'
