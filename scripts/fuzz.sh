#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60),
# starting from the corpus in fuzz/corpus. New inputs go to a scratch copy;
# a crash leaves its reproducer in build-fuzz/ and fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
bash "$root/scripts/install-deps.sh" --fuzz
build="$root/build-fuzz"
cd "$root"
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset fuzz >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
fi
cmake --build --preset fuzz >"$build.log" 2>&1 || { tail -n 60 "$build.log"; exit 1; }

for target in fuzz_assembler fuzz_fields; do
  corpus="$build/corpus-$target"
  corpus_name=${target#fuzz_}
  mkdir -p "$corpus"
  cp -n "$root/fuzz/corpus/$corpus_name"/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $target for ${seconds}s"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1 "./fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      "$corpus" "$root/fuzz/corpus/$corpus_name" 2>"$build/$target.log") \
    || { tail -n 40 "$build/$target.log"; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$target.log" | sed "s/^/$target /"
done
