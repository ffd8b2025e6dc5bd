#!/bin/bash
# The Windows build under Wine (from Debian's packages, installed when
# missing): the platform tests, the groundwater example as a Windows user
# runs it from the release archive, with its "_su" file compared with the
# Linux build's, and one parallel job with two Windows runners in
# back-slash runner directories. Every process it starts is ended.
#
#   tests/windows/run_windows_tests.sh [Linux build directory, default build/default]
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
linux=$(cd "${1:-$top/build/default}" && pwd)
fail() { echo "windows test: $*" >&2; exit 1; }

for program in kalvorin examples/gwmodel; do
  [ -x "$linux/$program" ] || fail "$linux/$program is missing"
done

wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "windows test: installing Wine"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wine64 > /dev/null ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wine64 > /dev/null; } ||
    fail "Wine could not be installed"
fi

(cd "$top" && cmake --workflow --preset windows > /dev/null) || fail "the windows preset did not build"
build=$top/build/windows
archive=$(ls "$build"/kalvorin-*-windows-x86_64.zip) || fail "no release archive"

# Wine's own configuration lives in the build tree, made on the first start
# (about ten seconds); no dialogs, no messages of its own.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d /tmp/kalvorin-windows-test.XXXXXX)
runners=""
cleanup() {
  for pid in $runners; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
on_wine() { timeout 120 "$wine" "$@"; }

# 1. The platform layer's tests, in a time zone half an hour off the hour
#    so that the clock's offset from universal time is not 0.
(cd "$build" && TZ=Asia/Kolkata on_wine kalvorin_windows_tests.exe > "$work/platform_tests.txt" 2>&1) ||
  { cat "$work/platform_tests.txt"; fail "the platform tests failed under Wine"; }
grep "PASSED" "$work/platform_tests.txt"

# 2. The example from the release archive, as on a Windows machine, against
#    the Linux build's run of the same example.
(cd "$work" && cmake -E tar xf "$archive") || fail "the release archive does not unpack"
release=$(ls -d "$work"/kalvorin-*-windows-x86_64)
for file in bin/kalvorin.exe bin/kalvorin-runner.exe example/groundwater/gwmodel.exe; do
  [ -f "$release/$file" ] || fail "$file is missing from the release archive"
done
example=$release/example/groundwater
(cd "$example" && on_wine ../../bin/kalvorin.exe groundwater.in > console.txt 2>&1) ||
  fail "the example failed under Wine: $(tail -5 "$example/console.txt")"
grep -q "Normal termination of KALVORIN" "$example/console.txt" || fail "the example did not end normally"

mkdir "$work/linux"
cp "$top"/examples/groundwater/{aquifer.tpl,heads.ins,flows.ins,heads.cov} "$work/linux/"
sed "s|\"../../build/default/examples/gwmodel\"|\"$linux/examples/gwmodel\"|" \
  "$top/examples/groundwater/groundwater.in" > "$work/linux/groundwater.in"
(cd "$work/linux" && timeout 60 "$linux/kalvorin" groundwater.in > console.txt 2>&1) ||
  fail "the Linux run of the example failed"
echo -n "windows test: the example's _su under Wine against Linux: "
python3 "$here/compare_su.py" "$example/groundwater._su" "$work/linux/groundwater._su" ||
  fail "the example's _su differs from the Linux build's"

# 3. One parallel job on two Windows runners, in runner directories named
#    with back slashes.
parallel=$work/parallel
mkdir -p "$parallel/runners"
cp "$example"/{aquifer.tpl,heads.ins,flows.ins,heads.cov,gwmodel.exe} "$parallel/"
cp "$release"/bin/*.exe "$parallel/"
{
  cat "$example/groundwater.in"
  printf '%s\n' "" "BEGIN PARALLEL_CONTROL" "  PARALLEL = yes  OPERATINGSYSTEM = WINDOWS" \
    "END PARALLEL_CONTROL" "" "BEGIN PARALLEL_RUNNERS TABLE" "  NROW=2 NCOL=3 COLUMNLABELS" \
    "  RUNNERNAME RUNNERDIR     RUNTIME" '  w1         runners\w1\    1.0' \
    '  w2         runners\w2\    1.0' "END PARALLEL_RUNNERS"
} > "$parallel/parallel.in"
for name in w1 w2; do
  mkdir "$parallel/runners/$name"
  cp "$example"/{aquifer.tpl,heads.ins,flows.ins,gwmodel.exe} "$parallel/runners/$name/"
  (cd "$parallel" && exec timeout 120 "$wine" kalvorin-runner.exe "runners\\$name" > "$name.log" 2>&1) &
  runners="$runners $!"
done
(cd "$parallel" && on_wine kalvorin.exe parallel.in > console.txt 2>&1) ||
  fail "the parallel run failed under Wine: $(tail -20 "$parallel/console.txt")"
for name in w1 w2; do
  grep -Eq "^ +[12]  $name +Terminated" "$parallel/console.txt" || fail "runner $name did not end as told"
  grep -q "Completed system command for run" "$parallel/$name.log" || fail "runner $name made no run"
done
echo -n "windows test: the parallel job's _su on two Windows runners against Linux: "
python3 "$here/compare_su.py" "$parallel/groundwater._su" "$work/linux/groundwater._su" ||
  fail "the parallel job's _su differs from the Linux build's"
wait
echo "windows test: passed"
