#!/usr/bin/env bash
# Times whole kalvorin runs on generated cases (a trivial compiled model,
# forward differences: one run per parameter and one unperturbed run) against
# the limit (bench_limit: the model runs through /bin/sh -c, the writes of the
# model input files, the reads of the output files and the bytes of the
# layouts) and the floor: a shell loop making the same model runs with
# nothing but the template substitution (awk) and the model started through
# /bin/sh -c, nothing read back.
#
#   bench/run_whole_job.sh [-r REPEATS] [-b BUILD_DIR] [-v VERBOSE]
#                          [-k OTHER_KALVORIN] [-c "N M"]... [-n]
#
# Without -b it builds the bench preset first. Each repeat runs kalvorin, the
# other kalvorin of -k (another build, e.g. the one before a change) and the
# limit in turn, so that each figure is the median of REPEATS (default 5) and
# each ratio the median of the ratios within a repeat. -c picks the cases
# (default "200 20000" and "20 500"), -n leaves the floor out. Peak memory
# comes from /usr/bin/time when present.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
repeats=5
build=""
verbose=3
other=""
cases=()
with_floor=yes
while getopts "r:b:v:k:c:nh" option; do
  case $option in
    r) repeats=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    v) verbose=$OPTARG ;;
    k) other=$(cd "$(dirname "$OPTARG")" && pwd)/$(basename "$OPTARG") ;;
    c) cases+=("$OPTARG") ;;
    n) with_floor=no ;;
    *) sed -n '2,19p' "$0"; exit 2 ;;
  esac
done
((${#cases[@]} > 0)) || cases=("200 20000" "20 500")

if [[ -z $build ]]; then
  build=$root/build/bench
  (cd "$root" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench --target kalvorin bench_linear_model bench_make_case \
      bench_limit >/dev/null)
fi
kalvorin=$build/kalvorin
model=$build/bench/bench_linear_model
make_case=$build/bench/bench_make_case
limit=$build/bench/bench_limit
substitute=$root/bench/whole_job/substitute.awk
for program in "$kalvorin" "$model" "$make_case" "$limit" ${other:+"$other"}; do
  [[ -x $program ]] || { echo "missing $program (build the bench preset)" >&2; exit 1; }
done
have_time=no
[[ -x /usr/bin/time ]] && have_time=yes

seconds_since() { echo "$(( $(date +%s%N) - $1 ))" | awk '{ printf "%.3f", $1 / 1e9 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The floor: runs 0 (unperturbed) to N.
floor_loop() {
  local n=$1 m=$2
  for ((run = 0; run <= n; run++)); do
    awk -v RUN="$run" -f "$substitute" values.txt model.tpl > model.in
    /bin/sh -c "./bench_linear_model $m"
  done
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

# One run of the kalvorin $1 (default the build's): its time on stdout, the
# peak resident size (KiB) in peak.kib.
kalvorin_once() {
  local start status=0 program=${1:-$kalvorin}
  start=$(date +%s%N)
  if [[ $have_time == yes ]]; then
    /usr/bin/time -f %M -o peak.kib "$program" case.in > console.txt 2>&1 || status=$?
  else
    "$program" case.in > console.txt 2>&1 || status=$?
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

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { if (k > 0) printf "%.1f", k / 1024; else printf "n/a" }'; }

printf '%-12s %5s %10s %10s %8s %7s %7s %8s %8s %8s %7s %7s %7s %7s  %s\n' case runs \
  "kalvorin s" "other s" "limit s" ratio "other" "peak MiB" "other" "floor s" model input \
  output layouts "kalvorin made"
for size in "${cases[@]}"; do
  read -r n m <<< "$size"
  dir=$build/whole_job/n${n}_m${m}
  rm -rf "$dir"
  mkdir -p "$dir"
  "$make_case" "$dir" "$n" "$m" "$verbose"
  ln -s "$model" "$dir/bench_linear_model"
  cd "$dir"

  times=() other_times=() limits=() ratios=() other_ratios=() parts=() peak=0 other_peak=0
  for ((rep = 0; rep < repeats; rep++)); do
    t=$(kalvorin_once)
    times+=("$t")
    kib=$(tail -n 1 peak.kib)
    ((kib > peak)) && peak=$kib
    if [[ -n $other ]]; then
      o=$(kalvorin_once "$other")
      other_times+=("$o")
      kib=$(tail -n 1 peak.kib)
      ((kib > other_peak)) && other_peak=$kib
    fi
    read -r l lm li lo ll <<< "$("$limit" . "$n" "$m")"
    limits+=("$l")
    parts+=("$lm $li $lo $ll")
    ratios+=("$(ratio "$t" "$l")")
    [[ -n $other ]] && other_ratios+=("$(ratio "$o" "$l")")
  done
  whole=$(printf '%s\n' "${times[@]}" | median)
  limit_s=$(printf '%s\n' "${limits[@]}" | median)
  paired=$(printf '%s\n' "${ratios[@]}" | median)
  other_s=n/a other_paired=n/a
  if [[ -n $other ]]; then
    other_s=$(printf '%s\n' "${other_times[@]}" | median)
    other_paired=$(printf '%s\n' "${other_ratios[@]}" | median)
  fi
  part_medians=()
  for column in 1 2 3 4; do
    part_medians+=("$(printf '%s\n' "${parts[@]}" | awk -v c="$column" '{ print $c }' | median)")
  done
  # Until the control loop makes the runs, a kalvorin run only initialises.
  if grep -q "Control Loop is: SENSITIVITY" KALVORIN.out; then
    made="the whole job"
    check_sensitivities "$n"
  else
    made="initialisation only"
  fi

  floor=n/a
  [[ $with_floor == yes ]] && floor=$(timed floor_loop "$n" "$m")
  printf '%-12s %5d %10s %10s %8s %7s %7s %8s %8s %8s %7s %7s %7s %7s  %s\n' "${n}x${m}" \
    $((n + 1)) "$whole" "$other_s" "$limit_s" "$paired" "$other_paired" "$(mib "$peak")" \
    "$(mib "$other_peak")" "$floor" "${part_medians[@]}" "$made"
  cd "$root"
done
