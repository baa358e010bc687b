#!/usr/bin/env bash
# Runs every fuzz target for a fixed time on a copy of its seed corpus, one
# after the other so that a busy machine cannot fake a timeout, and fails on
# any finding: a crash, a leak, a sanitizer report, a timeout or running out
# of memory. The input that failed is printed in base64.
# usage: fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# As deep a stack as the programs give their scripts (calls nest 1000 deep).
ulimit -s 65536 2>/dev/null || true
for target in line semicolon_full semicolon_core arithmetic number_text language_server; do
  max_len=65536
  [ "$target" = number_text ] && max_len=8
  cp -r "fuzz/corpus/$target" "$work/$target"
  if "$build/fuzz/fuzz_$target" "$work/$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -max_len="$max_len" -artifact_prefix="$work/$target-" >"$work/$target.log" 2>&1; then
    echo "fuzz_$target: $(grep -E "^#[0-9]+\s+DONE" "$work/$target.log" | tail -1)"
  else
    echo "fuzz_$target: FINDING"
    grep -m 1 -A 40 -E "^==[0-9]+==ERROR|^ALARM|runtime error|^==[0-9]+== ERROR" "$work/$target.log" || tail -n 40 "$work/$target.log"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] && echo "$artifact:" && base64 -w 0 "$artifact" | head -c 100000 && echo
    done
    status=1
  fi
done
exit $status
