#!/usr/bin/env bash
# Smoke run of every fuzz target: builds the fuzz preset, then fuzzes each
# target from its seed inputs for a bounded time (SECONDS, default 20).
# A crash, a hang, a leak or a broken rule fails the run; the input that
# shows it is kept in build/fuzz/artifacts/ to be replayed with
#   build/fuzz/fuzz/<target> build/fuzz/artifacts/<file>
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
seconds=${1:-20}

# clang's libFuzzer runtime comes in Debian's compiler-rt package; a machine
# without it gets it here when the script runs as root.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "Installing clang and libFuzzer (clang, libclang-rt-14-dev)"
    apt-get install -y clang libclang-rt-14-dev >/dev/null 2>&1 ||
      { apt-get update >/dev/null && apt-get install -y clang libclang-rt-14-dev >/dev/null; }
  else
    echo "clang++ with libFuzzer is missing (Debian: apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
  fi
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p build/fuzz/artifacts
passed=0
failed=0
for source in fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  seeds=$top/fuzz/corpus/$target
  # New inputs go to a scratch corpus, so the seeds in the project stay as
  # they are.
  work=$top/build/fuzz/smoke/$target
  rm -rf "$work"
  mkdir -p "$work"
  log=$work.log
  dict=()
  [ -f "fuzz/dict/$target.dict" ] && dict=(-dict="$top/fuzz/dict/$target.dict")
  # The targets change into a private directory: every path given is absolute.
  if [ -d "$seeds" ] && timeout $((seconds + 120)) "build/fuzz/fuzz/$target" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=1 \
      -artifact_prefix="$top/build/fuzz/artifacts/$target-" "${dict[@]}" "$work" "$seeds" \
      >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "$target: $(grep -a -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1)"
  else
    failed=$((failed + 1))
    echo "$target: FAILED (seeds in fuzz/corpus/$target; log $log)"
    tail -n 40 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
