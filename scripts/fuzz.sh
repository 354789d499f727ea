#!/usr/bin/env bash
# Runs every *_fuzz binary of a fuzz build for a bounded time on a copy of its
# seeds (fuzz/seeds/<name>/); fails when any of them finds a crash.
# Usage: scripts/fuzz.sh <fuzz build dir> <seconds per fuzzer>
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <fuzz build dir> <seconds>" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd) || exit 2
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)

shopt -s nullglob
fuzzers=("$build_dir"/*_fuzz)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "no *_fuzz binaries in $build_dir" >&2
  exit 2
fi

work=$(mktemp -d /tmp/nimbrel-fuzz-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
for bin in "${fuzzers[@]}"; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus="$work/$name/corpus"
  artifacts="$build_dir/fuzz-artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$root/fuzz/seeds/$name" ]; then
    cp -r "$root/fuzz/seeds/$name/." "$corpus/"
  fi
  echo "=== $name for ${seconds}s"
  if ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
     "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" >"$work/$name.log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$name.log" || true
    echo "--- $name: no crash"
  else
    status=1
    tail -n 60 "$work/$name.log"
    echo "--- $name: FAILED; reproducer in $artifacts/"
  fi
done
exit $status
