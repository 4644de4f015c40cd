#!/usr/bin/env bash
# Runs every fuzz target for a fixed time against its committed seed corpus.
#   fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
# New inputs go to a temporary directory, so the committed corpus stays as
# it is; a finding leaves its reproducer in fuzz/findings/ and makes the
# script fail. Add a fixed finding's input to fuzz/corpus/<target>/ as a
# regression case.
set -euo pipefail

build_dir=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]}" && pwd)
cd "$(dirname "$0")"
seconds=${2:-15}
shift $(($# >= 2 ? 2 : $#))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build_dir"/fuzz/*_fuzz; do
    name=$(basename "$program")
    targets+=("${name%_fuzz}")
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for target in "${targets[@]}"; do
  program="$build_dir/fuzz/${target}_fuzz"
  mkdir -p "$work/$target"
  start=$(date +%s)
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/${target}-" "$work/$target" "corpus/$target" \
      >"$work/$target.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $target: $(( $(date +%s) - start )) s, ${runs:-?} runs, no finding"
  else
    mkdir -p findings
    cp "$work/${target}-"* findings/ 2>/dev/null || true
    echo "fuzz $target: FINDING (reproducer in fuzz/findings/)"
    tail -n 40 "$work/$target.log"
    status=1
  fi
done
exit $status
