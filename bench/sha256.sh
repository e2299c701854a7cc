#!/usr/bin/env bash
# Compares file hashing against `openssl dgst -sha256` on the same 1 GiB file (warm cache); the
# program alternates the two and prints the medians, their ratio and the load average.
# Usage: bench/sha256.sh [build-dir] [rounds=5]
set -euo pipefail
build=${1:-build}
file=$(mktemp "${TMPDIR:-/tmp}/tessary-sha-bench.XXXXXX")
trap 'rm -f "$file"' EXIT
head -c 1073741824 /dev/urandom >"$file"
cat "$file" >/dev/null
"$build/bench/sha256_file_bench" "$file" "${2:-5}"
