#!/usr/bin/env bash
# Times whole kalvorin runs on generated cases (a trivial compiled model,
# forward differences: one run per parameter and one unperturbed run) against
# the floor: a shell loop making the same model runs with nothing but the
# template substitution (awk) and the model started through /bin/sh -c,
# nothing read back.
#
#   bench/run_whole_job.sh [-r REPEATS] [-b BUILD_DIR] [-v VERBOSE]
#
# Without -b it builds the bench preset first. Each figure is the median of
# REPEATS runs (default 5); peak memory comes from /usr/bin/time when present.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
repeats=5
build=""
verbose=3
while getopts "r:b:v:h" option; do
  case $option in
    r) repeats=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    v) verbose=$OPTARG ;;
    *) sed -n '2,11p' "$0"; exit 2 ;;
  esac
done

if [[ -z $build ]]; then
  build=$root/build/bench
  (cd "$root" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench --target kalvorin bench_linear_model bench_make_case >/dev/null)
fi
kalvorin=$build/kalvorin
model=$build/bench/bench_linear_model
make_case=$build/bench/bench_make_case
substitute=$root/bench/whole_job/substitute.awk
for program in "$kalvorin" "$model" "$make_case"; do
  [[ -x $program ]] || { echo "missing $program (build the bench preset)" >&2; exit 1; }
done
have_time=no
[[ -x /usr/bin/time ]] && have_time=yes

seconds_since() { echo "$(( $(date +%s%N) - $1 ))" | awk '{ printf "%.3f", $1 / 1e9 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The floor and its two halves; each makes runs 0 (unperturbed) to N.
floor_loop() {
  local n=$1 m=$2
  for ((run = 0; run <= n; run++)); do
    awk -v RUN="$run" -f "$substitute" values.txt model.tpl > model.in
    /bin/sh -c "./bench_linear_model $m"
  done
}
substitution_loop() {
  local n=$1
  for ((run = 0; run <= n; run++)); do
    awk -v RUN="$run" -f "$substitute" values.txt model.tpl > model.in
  done
}
model_loop() {
  local n=$1 m=$2
  for ((run = 0; run <= n; run++)); do /bin/sh -c "./bench_linear_model $m"; done
}

# Median seconds of REPEATS calls of a command.
timed() {
  local times=() start
  for ((rep = 0; rep < repeats; rep++)); do
    start=$(date +%s%N)
    "$@"
    times+=("$(seconds_since "$start")")
  done
  printf '%s\n' "${times[@]}" | median
}

# One kalvorin run: its time on stdout, the peak resident size (KiB) in peak.kib.
kalvorin_once() {
  local start status=0
  start=$(date +%s%N)
  if [[ $have_time == yes ]]; then
    /usr/bin/time -f %M -o peak.kib "$kalvorin" case.in > console.txt 2>&1 || status=$?
  else
    "$kalvorin" case.in > console.txt 2>&1 || status=$?
    echo 0 > peak.kib
  fi
  local elapsed
  elapsed=$(seconds_since "$start")
  if [[ $status -ne 0 ]] || ! grep -q "Normal termination of KALVORIN" KALVORIN.out; then
    echo "kalvorin failed in $PWD (exit $status); see KALVORIN.out and console.txt" >&2
    exit 1
  fi
  echo "$elapsed"
}

# A fast run must also be right: value 1 of the model is p0001 + 0.5 p0008
# (the model's formula at j = 0), so its row of case._su must hold 1 and 0.5
# in those columns (after the name and the plot symbol) and 0 elsewhere.
check_sensitivities() {
  local n=$1
  [[ -f case._su ]] || { echo "no case._su in $PWD" >&2; exit 1; }
  awk -v n="$n" '
    $1 == "o0000001" {
      found = 1
      for (i = 1; i <= n; i++) {
        want = (i == 1 ? 1 : 0) + (i == 7 % n + 1 ? 0.5 : 0)
        d = $(i + 2) - want
        if (d < -1e-6 || d > 1e-6) { print "sensitivity of o0000001 to p" i " is " $(i + 2) ", not " want; bad = 1 }
      }
    }
    END { if (!found) print "o0000001 not in case._su"; exit !found || bad }' case._su >&2 ||
    { echo "wrong sensitivities in $PWD/case._su" >&2; exit 1; }
}

printf '%-14s %5s %11s %8s %7s %9s %13s %8s  %s\n' case runs "kalvorin s" "floor s" ratio \
  "peak MiB" "substitution" "model" "kalvorin made"
for size in "200 20000" "20 500"; do
  read -r n m <<< "$size"
  dir=$build/whole_job/n${n}_m${m}
  rm -rf "$dir"
  mkdir -p "$dir"
  "$make_case" "$dir" "$n" "$m" "$verbose"
  ln -s "$model" "$dir/bench_linear_model"
  cd "$dir"

  times=() peak=0
  for ((rep = 0; rep < repeats; rep++)); do
    times+=("$(kalvorin_once)")
    kib=$(tail -n 1 peak.kib)
    ((kib > peak)) && peak=$kib
  done
  whole=$(printf '%s\n' "${times[@]}" | median)
  # Until the control loop makes the runs, a kalvorin run only initialises.
  if grep -q "Control Loop is: SENSITIVITY" KALVORIN.out; then
    made="the whole job"
    check_sensitivities "$n"
  else
    made="initialisation only"
  fi

  floor=$(timed floor_loop "$n" "$m")
  substitution=$(timed substitution_loop "$n")
  model_only=$(timed model_loop "$n" "$m")
  ratio=$(awk -v a="$whole" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')
  peak_mib=$(awk -v k="$peak" 'BEGIN { if (k > 0) printf "%.1f", k / 1024; else printf "n/a" }')
  printf '%-14s %5d %11s %8s %7s %9s %13s %8s  %s\n' "${n}x${m}" $((n + 1)) "$whole" "$floor" \
    "$ratio" "$peak_mib" "$substitution" "$model_only" "$made"
  cd "$root"
done
