#!/usr/bin/env bash
# Whole-process benchmarks of auto-scaling, each paired in the same run with
# a baseline, run by hand (not by ctest):
#   bench/run.sh [BUILD_DIR, default build] [RUNS, default 15]
# Needs hyperfine, curl, gcc and /usr/bin/time. Prints Markdown tables for
# bench/RESULTS.md and keeps hyperfine's exports under $BENCH_OUT (default a
# temporary directory that is printed).
#
#  1. start-up: SendMetadata, help and the not-logged-in path against the
#     exec of a trivial C program (the machine's start-up floor), and the
#     executable relinked with each start-up lever on or off;
#  2. policy-show myapp --json against as-sandbox over HTTPS, against curl
#     making the same two requests over one connection in one invocation;
#  3. history-show of 1,000, 10,000 and 100,000 records (as-sandbox
#     --history-records), table and --json, against curl fetching the same
#     two bodies;
#  4. peak resident memory of each command and of its baseline;
#  5. the history decoders of bench/history_decode_bench.cpp, each in a
#     process of its own, when the build has them (-DAS_BENCH=ON).
set -euo pipefail
cd "$(dirname "$0")/.."

build="$(realpath -m "${1:-build}")"
runs="${2:-15}"
plugin="$build/auto-scaling"
sandbox="$build/as-sandbox"
for program in "$plugin" "$sandbox"; do
  [ -x "$program" ] || { echo "bench: $program is missing; build it first" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/as-bench.XXXXXX")"
out="${BENCH_OUT:-$work/results}"
mkdir -p "$out"
sandbox_pid=""
cleanup() {
  if [ -n "$sandbox_pid" ]; then
    kill -TERM "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
  [ -n "${BENCH_OUT:-}" ] || echo "bench: results kept in $out" >&2
  find "$work" -mindepth 1 -maxdepth 1 ! -name results -exec rm -rf {} +
}
trap cleanup EXIT

# Column `field` (median, user, system) of command number `row` (from 0) in
# hyperfine's CSV export, in milliseconds.
csv_ms() {
  awk -F, -v row="$(($2 + 2))" -v field="$3" '
    NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
    NR == row { printf "%.2f", $column[field] * 1000 }' "$1"
}
cpu_ms() {
  awk -v user="$(csv_ms "$1" "$2" user)" -v kernel="$(csv_ms "$1" "$2" system)" \
    'BEGIN { printf "%.2f", user + kernel }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# Median peak resident memory in KiB of five runs of a command.
peak_kib() {
  local samples=()
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 || true
    samples+=("$(tail -n 1 "$work/rss")")
  done
  printf '%s\n' "${samples[@]}" | sort -n | sed -n 3p
}

# Runs hyperfine on a baseline and commands, and prints one Markdown row per
# command: name, median, baseline median, ratio, the same for the fastest
# run (which a busy machine disturbs least), then for the mean CPU time.
compare() {
  local name="$1" baseline="$2"
  shift 2
  # ${extra} holds further hyperfine options, such as -i for a command that
  # ends with status 1 on purpose; ${group_runs} replaces the number of runs.
  hyperfine -N ${extra:-} --warmup 3 --runs "${group_runs:-$runs}" --export-csv "$out/$name.csv" \
    --export-json "$out/$name.json" --command-name baseline "$baseline" "$@" >"$out/$name.txt" 2>&1 ||
    { cat "$out/$name.txt" >&2; exit 1; }
  local base baseMin baseCpu i=1
  base="$(csv_ms "$out/$name.csv" 0 median)"
  baseMin="$(csv_ms "$out/$name.csv" 0 min)"
  baseCpu="$(cpu_ms "$out/$name.csv" 0)"
  for command in "$@"; do
    local median least cpu
    median="$(csv_ms "$out/$name.csv" "$i" median)"
    least="$(csv_ms "$out/$name.csv" "$i" min)"
    cpu="$(cpu_ms "$out/$name.csv" "$i")"
    local shown="${command#"$work/levers/"}"
    printf '| %s | `%s` | %s ms | %s ms | %s | %s ms | %s ms | %s | %s ms | %s ms | %s |\n' \
      "$name" "${shown#"$build/"}" "$median" "$base" "$(ratio "$median" "$base")" "$least" \
      "$baseMin" "$(ratio "$least" "$baseMin")" "$cpu" "$baseCpu" "$(ratio "$cpu" "$baseCpu")"
    i=$((i + 1))
  done
}

echo "bench: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The executable relinked from the build's own objects with one start-up
# lever changed: relink NAME SED-EXPRESSION...
link_command="$(cd "$build" && ninja -t commands auto-scaling | tail -n 1)"
mkdir -p "$work/levers"
relink() {
  local name="$1"
  shift
  local command="$link_command"
  for edit in "$@"; do command="$(sed -e "$edit" <<<"$command")"; done
  command="$(sed -e "s| -o auto-scaling | -o $work/levers/$name |" <<<"$command")"
  (cd "$build" && eval "$command") || { echo "bench: relinking $name failed" >&2; exit 1; }
}
# The levers: RE2, utf8proc and zlib from their static archives, the C++
# runtime linked statically, unreferenced sections left out, and packed
# relative relocations. Each is turned off in turn; no-pie is measured for
# reference only (the executable stays position-independent).
shared_archives=('s|[^ ]*/libre2\.a|-lre2|' 's|[^ ]*/libutf8proc\.a|-lutf8proc|' 's|[^ ]*/libz\.a|-lz|')
shared_runtime='s| -static-libstdc++||'
unpacked='s| -Wl,-z,pack-relative-relocs||'
all_sections='s| -Wl,--gc-sections||'
relink as-built
relink all-shared "$shared_runtime" "$unpacked" "$all_sections" "${shared_archives[@]}"
relink without-static-archives "${shared_archives[@]}"
relink without-static-runtime "$shared_runtime"
relink without-gc-sections "$all_sections"
relink without-packed-relocs "$unpacked"
relink as-built+no-pie 's| && :$| -no-pie \&\& :|'

# 1. Start-up against the floor.
printf 'int main(void) { return 0; }\n' >"$work/floor.c"
gcc -O2 -o "$work/floor" "$work/floor.c"
floor="$work/floor"

start_sandbox() {
  "$sandbox" "$@" >"$work/sandbox.out" 2>"$work/sandbox.err" &
  sandbox_pid=$!
  url=""
  for _ in $(seq 400); do
    url="$(sed -n '1s/^listening on //p' "$work/sandbox.out")"
    [ -n "$url" ] && return 0
    sleep 0.05
  done
  echo "bench: as-sandbox did not start:" >&2
  cat "$work/sandbox.err" >&2
  exit 1
}
# Fixed clock: every run and its baseline read the same histories.
start_sandbox --port 0 --now 1765800000000 --apps myapp,app1000,app10000,app100000 \
  --history-records app1000=1000 --history-records app10000=10000 \
  --history-records app100000=100000 --init-config "$work/config"
sandbox_url="$url"
mkdir -p "$work/empty"
cat >"$work/policy.json" <<'JSON'
{"instanceMinCount": 1, "instanceMaxCount": 3, "policyTriggers": [
  {"metricType": "Memory", "statWindow": 300, "breachDuration": 600, "lowerThreshold": 30,
   "upperThreshold": 80, "instanceStepCountDown": 1, "instanceStepCountUp": 1,
   "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 600}]}
JSON

echo
echo "| group | command | median | baseline median | ratio | fastest | baseline fastest | ratio | CPU | baseline CPU | CPU ratio |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
export ORVANECLOUD_COLOR=false LANG=C TZ=UTC
export ORVANECLOUD_CONFIG_HOME="$work/config"
# Runs of a few milliseconds are many, so that a busy machine disturbs
# their medians less.
startup_runs=$((runs * 10))
group_runs=$startup_runs compare startup "$floor" "$plugin SendMetadata" "$plugin help"
group_runs=$startup_runs compare startup-levers "$floor" "$work/levers/as-built SendMetadata" \
  "$work/levers/all-shared SendMetadata" "$work/levers/without-static-archives SendMetadata" \
  "$work/levers/without-static-runtime SendMetadata" "$work/levers/without-gc-sections SendMetadata" \
  "$work/levers/without-packed-relocs SendMetadata" "$work/levers/as-built+no-pie SendMetadata"
# Without a login the command ends with status 1 after one line on stderr.
extra=-i group_runs=$startup_runs ORVANECLOUD_CONFIG_HOME="$work/empty/config" HOME="$work/empty" \
  compare not-logged-in \
  "$floor" "$plugin policy-show myapp"

# 2. policy-show; curl sends the same two requests over one connection with
# the token from the host files.
export AS_SERVER="$sandbox_url"
"$plugin" policy-attach myapp -p "$work/policy.json" >/dev/null
token="$(sed -n 's/.*"AccessToken": *"\([^"]*\)".*/\1/p' "$work/config/.cf/config.json")"
space="$(tr -d '\n' <"$work/config/.cf/config.json" |
  sed -n 's/.*"SpaceFields": *{[^}]*"GUID": *"\([^"]*\)".*/\1/p')"
lookup() { echo "$sandbox_url/v2/spaces/$space/apps?q=name%3A$1"; }
guid_of() {
  curl -sk -H "Authorization: $token" "$(lookup "$1")" |
    sed -n 's/.*"guid": *"\([^"]*\)".*/\1/p' | head -n 1
}
# hyperfine -N splits a command as the shell does, quotes included. curl
# accepts compressed answers as auto-scaling does, so that both ask the
# same of the server (the sandbox compresses answers up to 1 MB).
two_requests() {
  echo "curl -sk --compressed -o /dev/null -o /dev/null -H 'Authorization: $token'" \
    "'$(lookup "$1")' '$2'"
}
policy_curl="$(two_requests myapp "$sandbox_url/v1/autoscaler/apps/$(guid_of myapp)/policy")"
compare policy-show "$policy_curl" "$plugin policy-show myapp --json"

# 3. history-show of 1,000, 10,000 and 100,000 records.
declare -A history_curl body_bytes
for count in 1000 10000 100000; do
  history="$sandbox_url/v1/autoscaler/apps/$(guid_of "app$count")/scalinghistory"
  history_curl[$count]="$(two_requests "app$count" "$history")"
  body_bytes[$count]="$(curl -sk -H "Authorization: $token" "$history" | wc -c)"
  compare "history-$count" "${history_curl[$count]}" "$plugin history-show app$count" \
    "$plugin history-show app$count --json"
done

# Growth with the record count: CPU time and wall time of each form, and
# what each record costs between two sizes.
echo
echo "| form | CPU 1,000 | CPU 10,000 | CPU 100,000 | µs/record 1k→10k | µs/record 10k→100k | wall 1,000 | wall 10,000 | wall 100,000 |"
echo "|---|---|---|---|---|---|---|---|---|"
for form in 1 2; do
  cpu=() wall=()
  for count in 1000 10000 100000; do
    cpu+=("$(cpu_ms "$out/history-$count.csv" "$form")")
    wall+=("$(csv_ms "$out/history-$count.csv" "$form" median)")
  done
  per_record() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.2f", (b - a) * 1000 / n }'; }
  printf '| %s | %s ms | %s ms | %s ms | %s | %s | %s ms | %s ms | %s ms |\n' \
    "$([ "$form" = 1 ] && echo table || echo --json)" "${cpu[0]}" "${cpu[1]}" "${cpu[2]}" \
    "$(per_record "${cpu[0]}" "${cpu[1]}" 9000)" "$(per_record "${cpu[1]}" "${cpu[2]}" 90000)" \
    "${wall[0]}" "${wall[1]}" "${wall[2]}"
done

# 4. Peak memory of each command against its baseline, and of the long
# histories against their body.
echo
echo "| command | peak RSS | baseline | baseline peak RSS | ratio |"
echo "|---|---|---|---|---|"
# memory_row NAME BASELINE_COMMAND_TEXT COMMAND...
memory_row() {
  local name="$1" baseline="$2"
  shift 2
  local mine base
  mine="$(peak_kib "$@")"
  base="$(eval "peak_kib $baseline")"
  printf '| `%s` | %s KiB | `%s` | %s KiB | %s |\n' "$name" "$mine" "${baseline%% *}" "$base" \
    "$(ratio "$mine" "$base")"
}
memory_row "SendMetadata" "$floor" "$plugin" SendMetadata
memory_row "policy-show myapp --json" "$policy_curl" "$plugin" policy-show myapp --json
for count in 1000 10000 100000; do
  memory_row "history-show app$count" "${history_curl[$count]}" "$plugin" history-show "app$count"
  memory_row "history-show app$count --json" "${history_curl[$count]}" "$plugin" history-show \
    "app$count" --json
done
echo
echo "| command | peak RSS | body | ratio to the body |"
echo "|---|---|---|---|"
for count in 1000 10000 100000; do
  for form in table json; do
    command=("$plugin" history-show "app$count")
    [ "$form" = json ] && command+=(--json)
    mine="$(peak_kib "${command[@]}")"
    printf '| `%s` | %s KiB | %s KiB | %s |\n' "${command[*]#"$build/"}" "$mine" \
      "$((body_bytes[$count] / 1024))" "$(ratio "$mine" "$((body_bytes[$count] / 1024))")"
  done
done

# 5. The decoders, each in a process of its own so that its memory is its
# own.
decode_bench="$build/bench/history_decode_bench"
if [ -x "$decode_bench" ]; then
  echo
  echo '```'
  for benchmark in GenericTree NlohmannSax Simdjson DirectReader; do
    for count in 10000 100000; do
      "$decode_bench" --benchmark_filter="^BM_$benchmark/$count\$" 2>/dev/null | grep '^BM_' || true
    done
  done
  echo '```'
fi

echo
echo "bench: load after: $(cut -d' ' -f1-3 /proc/loadavg)"
