#!/usr/bin/env bash
# Whole-process benchmarks of auto-scaling, each paired in the same run with
# a baseline, run by hand (not by ctest):
#   bench/run.sh [BUILD_DIR, default build] [RUNS, default 30]
# Needs hyperfine, curl, gcc, openssl, python3 and /usr/bin/time. Prints the
# medians, the ratios and peak memory as Markdown rows for bench/RESULTS.md,
# and keeps hyperfine's JSON exports under $BENCH_OUT (default a temporary
# directory that is printed).
#
#  1. start-up: SendMetadata, help and the not-logged-in path against the
#     exec of a trivial C program (the machine's start-up floor);
#  2. policy-show myapp --json against as-sandbox over HTTPS, against curl
#     making the same two requests over one connection in one invocation;
#  3. history-show of 1,000 and 10,000 records from a loopback HTTPS server
#     (bench/history_server.py), against curl fetching the same two bodies;
#  4. peak resident memory of each command and of its curl baseline.
set -euo pipefail
cd "$(dirname "$0")/.."

build="$(realpath -m "${1:-build}")"
runs="${2:-30}"
plugin="$build/auto-scaling"
sandbox="$build/as-sandbox"
for program in "$plugin" "$sandbox"; do
  [ -x "$program" ] || { echo "bench: $program is missing; build it first" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/as-bench.XXXXXX")"
out="${BENCH_OUT:-$work/results}"
mkdir -p "$out"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  [ -n "${BENCH_OUT:-}" ] || echo "bench: results kept in $out" >&2
  find "$work" -mindepth 1 -maxdepth 1 ! -name results -exec rm -rf {} +
}
trap cleanup EXIT

# Starts a server in the background and sets $url from its first line,
# "listening on <url>".
start_server() {
  local log="$1"
  shift
  "$@" >"$log" 2>"$log.err" &
  pids+=($!)
  url=""
  for _ in $(seq 400); do
    url="$(sed -n '1s/^listening on //p' "$log")"
    [ -n "$url" ] && return 0
    sleep 0.05
  done
  echo "bench: $1 did not start:" >&2
  cat "$log.err" >&2
  exit 1
}

# Median wall time in milliseconds of command number $2 (from 0) in
# hyperfine export $1.
median_ms() {
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]; print("%.2f" % (r["median"]*1000))' "$1" "$2"
}

# Mean CPU time (user and system) in milliseconds, likewise. On a loaded
# machine it varies less than the wall time.
cpu_ms() {
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]; print("%.2f" % ((r["user"]+r["system"])*1000))' "$1" "$2"
}

# Median peak resident memory in KiB of five runs of a command.
peak_kib() {
  local samples=()
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 || true
    samples+=("$(tail -n 1 "$work/rss")")
  done
  printf '%s\n' "${samples[@]}" | sort -n | sed -n 3p
}

ratio() {
  python3 -c 'import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print("%.2f" % (a / b) if b else "-")' "$1" "$2"
}

# Runs hyperfine on a baseline and commands, and prints one Markdown row per
# command: name, median, baseline median, ratio, then the same for CPU time.
compare() {
  local name="$1" baseline="$2"
  shift 2
  # ${extra} holds further hyperfine options, such as -i for a command that
  # ends with status 1 on purpose.
  hyperfine -N ${extra:-} --warmup 3 --runs "$runs" --export-json "$out/$name.json" \
    --command-name baseline "$baseline" "$@" >"$out/$name.txt" 2>&1 ||
    { cat "$out/$name.txt" >&2; exit 1; }
  local base baseCpu
  base="$(median_ms "$out/$name.json" 0)"
  baseCpu="$(cpu_ms "$out/$name.json" 0)"
  local i=1
  for command in "$@"; do
    local median cpu
    median="$(median_ms "$out/$name.json" "$i")"
    cpu="$(cpu_ms "$out/$name.json" "$i")"
    printf '| %s | `%s` | %s ms | %s ms | %s | %s ms | %s ms | %s |\n' "$name" "${command#"$build/"}" \
      "$median" "$base" "$(ratio "$median" "$base")" "$cpu" "$baseCpu" "$(ratio "$cpu" "$baseCpu")"
    i=$((i + 1))
  done
}

echo "bench: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# 1. Start-up against the floor.
printf 'int main(void) { return 0; }\n' >"$work/floor.c"
gcc -O2 -o "$work/floor" "$work/floor.c"
floor="$work/floor"
# The same program made to load what auto-scaling loads: its libraries other
# than libcurl, and then libcurl too (with its ~30 dependencies). The gap
# between the two is what loading the network stack only on the first
# request would save on paths that send none.
gcc -O2 -o "$work/floor-libs" "$work/floor.c" -Wl,--no-as-needed -lstdc++ -lre2 -lutf8proc -lz
gcc -O2 -o "$work/floor-libs-curl" "$work/floor.c" -Wl,--no-as-needed -lstdc++ -lre2 -lutf8proc \
  -lz -lcurl

start_server "$work/sandbox.out" "$sandbox" --port 0 --init-config "$work/config"
sandbox_url="$url"
mkdir -p "$work/empty"
cat >"$work/policy.json" <<'JSON'
{"instanceMinCount": 1, "instanceMaxCount": 3, "policyTriggers": [
  {"metricType": "Memory", "statWindow": 300, "breachDuration": 600, "lowerThreshold": 30,
   "upperThreshold": 80, "instanceStepCountDown": 1, "instanceStepCountUp": 1,
   "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 600}]}
JSON

echo
echo "| group | command | median | baseline median | ratio | CPU | baseline CPU | CPU ratio |"
echo "|---|---|---|---|---|---|---|---|"
export ORVANECLOUD_COLOR=false LANG=C
ORVANECLOUD_CONFIG_HOME="$work/config" compare startup "$floor" "$plugin SendMetadata" "$plugin help" \
  "$work/floor-libs" "$work/floor-libs-curl"
# Without a login the command ends with status 1 after one line on stderr.
extra=-i ORVANECLOUD_CONFIG_HOME="$work/empty/config" HOME="$work/empty" compare not-logged-in "$floor" \
  "$plugin policy-show myapp"

# 2. policy-show against the sandbox; curl sends the same two requests over
# one connection with the token from the host files.
export ORVANECLOUD_CONFIG_HOME="$work/config" AS_SERVER="$sandbox_url"
"$plugin" policy-attach myapp -p "$work/policy.json" >/dev/null
read -r token space <<<"$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(c["AccessToken"].replace(" ", "%20"), c["SpaceFields"]["GUID"])' "$work/config/.cf/config.json")"
token="${token//%20/ }"
lookup="$sandbox_url/v2/spaces/$space/apps?q=name%3Amyapp"
guid="$(curl -sk -H "Authorization: $token" "$lookup" | python3 -c 'import json,sys; print(json.load(sys.stdin)["resources"][0]["metadata"]["guid"])')"
# hyperfine -N splits a command as the shell does, quotes included.
policy_curl="curl -sk -o /dev/null -o /dev/null -H 'Authorization: $token' '$lookup' '$sandbox_url/v1/autoscaler/apps/$guid/policy'"
compare policy-show "$policy_curl" "$plugin policy-show myapp --json"

# 3. history-show of 1,000 and 10,000 records from the history server.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
start_server "$work/history.out" python3 bench/history_server.py "$work/cert.pem" "$work/key.pem"
history_url="$url"
cp -r "$work/config" "$work/history-config"
python3 - "$work/history-config/.cf/config.json" "$history_url" <<'PY'
import json, sys
path, url = sys.argv[1], sys.argv[2]
config = json.load(open(path))
config["Target"] = url
json.dump(config, open(path, "w"), indent=2)
PY
export ORVANECLOUD_CONFIG_HOME="$work/history-config" AS_SERVER="$history_url"
declare -A history_curl
for count in 1000 10000; do
  history_curl[$count]="curl -sk -o /dev/null -o /dev/null -H 'Authorization: $token' '$history_url/v2/spaces/$space/apps?q=name%3Aapp$count' '$history_url/v1/autoscaler/apps/guid-$count/scalinghistory'"
  compare "history-$count" "${history_curl[$count]}" "$plugin history-show app$count" \
    "$plugin history-show app$count --json"
done

# 4. Peak memory of each command against its baseline.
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
ORVANECLOUD_CONFIG_HOME="$work/config" memory_row "SendMetadata" "$floor" "$plugin" SendMetadata
ORVANECLOUD_CONFIG_HOME="$work/config" AS_SERVER="$sandbox_url" \
  memory_row "policy-show myapp --json" "$policy_curl" "$plugin" policy-show myapp --json
for count in 1000 10000; do
  memory_row "history-show app$count" "${history_curl[$count]}" "$plugin" history-show "app$count"
  memory_row "history-show app$count --json" "${history_curl[$count]}" "$plugin" history-show \
    "app$count" --json
done

echo
echo "bench: load after: $(cut -d' ' -f1-3 /proc/loadavg)"
