#!/usr/bin/env bash
# Compares file hashing against `openssl dgst -sha256` on the same 1 GiB file (warm cache).
# Usage: bench/sha256.sh [build-dir]
set -euo pipefail
build=${1:-build}
file=$(mktemp "${TMPDIR:-/tmp}/tessary-sha-bench.XXXXXX")
trap 'rm -f "$file"' EXIT
head -c 1073741824 /dev/urandom >"$file"
cat "$file" >/dev/null

best() { # best of three wall-clock times of a command, in seconds
  local best=""
  for _ in 1 2 3; do
    local start end elapsed
    start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
    elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best" ] || awk -v e="$elapsed" -v b="$best" 'BEGIN { exit !(e < b) }'; then best=$elapsed; fi
  done
  echo "$best"
}

ours=$(best "$build/bench/sha256_file_bench" "$file")
theirs=$(best openssl dgst -sha256 "$file")
printf 'sha256HexOfFile   %.3f s\nopenssl dgst      %.3f s\nspeed ratio       %.2f (1.00 = as fast as openssl)\n' \
  "$ours" "$theirs" "$(awk -v t="$theirs" -v o="$ours" 'BEGIN { print t / o }')"
