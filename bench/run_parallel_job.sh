#!/usr/bin/env bash
# Times whole kalvorin jobs made on local kalvorin-runner processes, the
# cases of the whole-run benchmark (bench_make_case, bench_linear_model):
#
#   large  200 parameters x 20,000 observations, the trivial model, on 4
#          runners, against the same job made serially (ratio to serial);
#   sleep  62 parameters (63 runs), a model that sleeps 0.5 s, on 8 runners,
#          against the ideal 4.5 s: the base run, then eight rounds;
#   many   1,023 parameters (1,024 runs), a model that sleeps 1 s, on 256
#          runners, against the ideal 5 s: the base run, then four rounds.
#
#   bench/run_parallel_job.sh [-r REPEATS] [-b BUILD_DIR] [-B OTHER_BUILD] [-w WAIT] [CASE ...]
#
# -w sets the dispatcher's WAIT in PARALLEL_CONTROL (default: not given, 0.001 s).
# Each repeat runs every build given in turn (-B first, then -b), so that the
# two builds meet the same load; every figure is the median over the repeats.
# Dispatcher CPU is the user and system time of the kalvorin process (and
# the one local base run) over its wall time. For the sleeping models, "gap"
# is the time from the end of one model run to the start of the next on the
# same runner, both stamped by the model's own shell (median and 99th
# percentile over all runners): the runner's extraction and result file,
# the dispatcher's turn, the runner's next start and one shell start.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
repeats=5
build=""
other=""
wait_keyword=""
while getopts "r:b:B:w:h" option; do
  case $option in
    r) repeats=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    B) other=$(cd "$OPTARG" && pwd) ;;
    w) wait_keyword=" WAIT=$OPTARG" ;;
    *) sed -n '2,22p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(large sleep many)

if [[ -z $build ]]; then
  build=$root/build/bench
  (cd "$root" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench --target kalvorin kalvorin-runner bench_linear_model \
      bench_make_case >/dev/null)
fi
builds=()
[[ -n $other ]] && builds+=("$other")
builds+=("$build")
for b in "${builds[@]}"; do
  for program in kalvorin kalvorin-runner bench/bench_linear_model bench/bench_make_case; do
    [[ -x $b/$program ]] || { echo "missing $b/$program (build the bench preset)" >&2; exit 1; }
  done
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time" >&2; exit 1; }

# Every runner this script starts, so that none outlives it.
runner_pids=()
stop_runners() {
  local pid
  for pid in "${runner_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${runner_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  runner_pids=()
}
trap stop_runners EXIT INT TERM

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
percentile() { sort -g | awk -v p="$1" '{ v[NR] = $1 } END { i = int(p * NR + 0.999999); if (i < 1) i = 1; print v[i] }'; }

# make_case DIR N M SECONDS RUNNERS: the case in DIR, serial.in and
# parallel.in; SECONDS 0 keeps the trivial model alone.
make_case() {
  local dir=$1 n=$2 m=$3 seconds=$4 nrunners=$5 b=$6
  rm -rf "$dir"
  mkdir -p "$dir"
  "$b/bench/bench_make_case" "$dir" "$n" "$m" 3
  ln -s "$b/bench/bench_linear_model" "$dir/bench_linear_model"
  printf '%s\n' 'echo "s $EPOCHREALTIME" >> times.log' 'sleep "$1"' './bench_linear_model "$2"' \
    'echo "e $EPOCHREALTIME" >> times.log' > "$dir/model.sh"
  if [[ $seconds != 0 ]]; then
    sed -i "s|COMMAND = \"./bench_linear_model $m\"|COMMAND = \"bash model.sh $seconds $m\"|" "$dir/case.in"
  fi
  cp "$dir/case.in" "$dir/serial.in"
  {
    cat "$dir/case.in"
    printf 'BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=yes OPERATINGSYSTEM=LINUX%s\nEND PARALLEL_CONTROL\n' "$wait_keyword"
    printf 'BEGIN PARALLEL_RUNNERS KEYWORDS\n'
    for ((i = 1; i <= nrunners; i++)); do
      printf "  RUNNERNAME=r%d RUNNERDIR='%s/r%d/'\n" "$i" "$dir" "$i"
    done
    printf 'END PARALLEL_RUNNERS\n'
  } > "$dir/parallel.in"
  for ((i = 1; i <= nrunners; i++)); do
    mkdir -p "$dir/r$i"
    cp "$dir/model.tpl" "$dir/model.ins" "$dir/model.sh" "$dir/r$i/"
    ln -s "$b/bench/bench_linear_model" "$dir/r$i/bench_linear_model"
  done
}

# job_once BUILD DIR INPUT NRUNNERS: "wall cpu" of one kalvorin job, with
# NRUNNERS runners started (and seen announcing) first.
job_once() {
  local b=$1 dir=$2 input=$3 nrunners=$4 i tries
  trap stop_runners EXIT
  cd "$dir"
  rm -f r*/times.log times.log case._su
  for ((i = 1; i <= nrunners; i++)); do
    "$b/kalvorin-runner" "$dir/r$i/" > "$dir/r$i/runner.log" 2>&1 &
    runner_pids+=($!)
  done
  for ((i = 1; i <= nrunners; i++)); do
    for ((tries = 0; tries < 1000; tries++)); do
      [[ -e $dir/r$i/vrunner.rdy ]] && break
      sleep 0.01
    done
  done
  local status=0
  /usr/bin/time -f "%e %U %S" -o time.txt "$b/kalvorin" "$input" > console.txt 2>&1 || status=$?
  if [[ $status -ne 0 ]] || ! grep -q "Normal termination of KALVORIN" KALVORIN.out; then
    echo "kalvorin failed in $dir on $input (exit $status); see KALVORIN.out and console.txt" >&2
    exit 1
  fi
  # The job told its runners to stop; any still there after a while is ended.
  for ((i = 0; i < 50; i++)); do
    local alive=0 pid
    for pid in "${runner_pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1 && break; done
    [[ $alive -eq 0 ]] && break
    sleep 0.1
  done
  stop_runners
  awk '{ printf "%.3f %.1f %.2f\n", $1, ($1 > 0 ? 100 * ($2 + $3) / $1 : 0), $2 + $3 }' time.txt
  cd "$root"
}

# Gaps of this job's runners, in seconds, one a line.
gaps() {
  local dir=$1
  cat "$dir"/r*/times.log 2>/dev/null | awk '$1 == "e" { end = $2 } $1 == "s" && end != "" { printf "%.6f\n", $2 - end; end = "" }'  || true
}

label() { [[ $1 == "$build" ]] && echo this || echo other; }

printf '%-6s %-6s %7s %9s %9s %11s %7s %9s %9s\n' case build runners "wall s" "ratio" "disp. CPU" \
  "CPU s" "gap ms" "gap99 ms"
for name in "${cases[@]}"; do
  case $name in
    large) n=200 m=20000 seconds=0 nrunners=4 ideal="" ;;
    sleep) n=62 m=100 seconds=0.5 nrunners=8 ideal=4.5 ;;
    many) n=1023 m=100 seconds=1 nrunners=256 ideal=5 ;;
    *) echo "unknown case $name" >&2; exit 2 ;;
  esac
  for b in "${builds[@]}"; do
    make_case "$build/parallel_job/$(label "$b")_$name" "$n" "$m" "$seconds" "$nrunners" "$b"
  done
  declare -A walls=() cpus=() cpu_seconds=() ratios=() allgaps=()
  for ((rep = 0; rep < repeats; rep++)); do
    for b in "${builds[@]}"; do
      dir=$build/parallel_job/$(label "$b")_$name
      read -r wall cpu seconds_cpu <<< "$(job_once "$b" "$dir" parallel.in "$nrunners")"
      if [[ -z $ideal ]]; then
        cp "$dir/case._su" "$dir/parallel._su"
        read -r serial _ <<< "$(job_once "$b" "$dir" serial.in 0)"
        ratio=$(awk -v a="$wall" -v s="$serial" 'BEGIN { printf "%.3f", a / s }')
      else
        ratio=$(awk -v a="$wall" -v s="$ideal" 'BEGIN { printf "%.3f", a / s }')
      fi
      key=$(label "$b")
      walls[$key]+="$wall "
      cpus[$key]+="$cpu "
      cpu_seconds[$key]+="$seconds_cpu "
      ratios[$key]+="$ratio "
      allgaps[$key]+="$(gaps "$dir" | tr '\n' ' ')"
    done
  done
  # The builds must agree on every byte of the parallel job's "_su" file. (A
  # serial job differs in the last digits: results come back from runners in
  # 16 significant digits.)
  if [[ ${#builds[@]} -gt 1 && -z $ideal ]]; then
    cmp -s "$build/parallel_job/this_$name/parallel._su" "$build/parallel_job/other_$name/parallel._su" ||
      { echo "the builds' parallel case._su differ ($name)" >&2; exit 1; }
  fi
  for b in "${builds[@]}"; do
    key=$(label "$b")
    wall=$(tr ' ' '\n' <<< "${walls[$key]}" | grep . | median)
    cpu=$(tr ' ' '\n' <<< "${cpus[$key]}" | grep . | median)
    cpu_s=$(tr ' ' '\n' <<< "${cpu_seconds[$key]}" | grep . | median)
    ratio=$(tr ' ' '\n' <<< "${ratios[$key]}" | grep . | median)
    gap="-" gap99="-"
    if [[ -n ${allgaps[$key]} ]]; then
      gap=$(tr ' ' '\n' <<< "${allgaps[$key]}" | grep . | median | awk '{ printf "%.1f", 1000 * $1 }')
      gap99=$(tr ' ' '\n' <<< "${allgaps[$key]}" | grep . | percentile 0.99 | awk '{ printf "%.1f", 1000 * $1 }')
    fi
    printf '%-6s %-6s %7d %9s %9s %10s%% %7s %9s %9s\n' "$name" "$key" "$nrunners" "$wall" "$ratio" \
      "$cpu" "$cpu_s" "$gap" "$gap99"
  done
  unset walls cpus cpu_seconds ratios allgaps
done
