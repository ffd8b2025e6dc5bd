#!/bin/sh
# Renders a sensitivity report page to a PNG with headless Chromium
# (Debian's package: apt-get install -y chromium).
#
#   tools/render_report.sh REPORT.html OUT.png [WIDTH [HEIGHT]]
#
# The page is opened from the file system only; the browser runs with a
# fresh profile that is removed afterwards and without any network service.
set -eu

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
  echo "usage: $0 REPORT.html OUT.png [WIDTH [HEIGHT]]" >&2
  exit 2
fi
page=$1
png=$2
width=${3:-1280}
height=${4:-2000}
case $width$height in
  *[!0-9]*) echo "$0: WIDTH and HEIGHT must be whole numbers" >&2; exit 2 ;;
esac
[ -f "$page" ] || { echo "$0: no such file: $page" >&2; exit 1; }
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "$0: chromium not found (apt-get install -y chromium)" >&2; exit 1; }

# A file URL: the characters that would end or change the path are escaped.
url=file://$(realpath -- "$page" | sed -e 's/%/%25/g' -e 's/ /%20/g' -e 's/#/%23/g' -e 's/?/%3F/g')
out=$(realpath -m -- "$png")
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT INT TERM

# The sandbox cannot start as root; elsewhere it stays on.
sandbox=
[ "$(id -u)" -eq 0 ] && sandbox=--no-sandbox

"$browser" --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" $sandbox --hide-scrollbars \
  --window-size="$width,$height" --screenshot="$out" "$url" >/dev/null 2>&1
[ -s "$out" ] || { echo "$0: no picture was written" >&2; exit 1; }
echo "$out"
