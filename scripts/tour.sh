#!/usr/bin/env bash
# A short tour of every command of auto-scaling against the sandbox platform:
# starts as-sandbox on a free loopback port, logs a user in through a
# temporary configuration directory, runs each command with its command line
# printed first, then stops the sandbox and removes the directory.
set -euo pipefail

usage="usage: scripts/tour.sh [BUILD_DIR]
Tours every command of auto-scaling against the local sandbox platform.
BUILD_DIR holds the built auto-scaling and as-sandbox (default: build, in the
project directory; a relative path is taken from the current directory)."
case "${1:-}" in
  -h | --help)
    echo "$usage"
    exit 0
    ;;
esac
if [ "$#" -gt 1 ]; then
  echo "$usage" >&2
  exit 2
fi

# The default is the project's build/; a directory given is taken from where
# the tour was started.
if [ "$#" -eq 1 ]; then build="$(realpath -m "$1")"; fi
cd "$(dirname "$0")/.."
build="${build:-$(realpath -m build)}"
plugin="$build/auto-scaling"
sandbox="$build/as-sandbox"
for program in "$plugin" "$sandbox"; do
  if [ ! -x "$program" ]; then
    echo "tour: $program is missing: build the project first (./setup.sh), or name the" \
      "directory that holds it (scripts/tour.sh BUILD_DIR)" >&2
    exit 1
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/as-tour.XXXXXX")"
sandbox_pid=""
cleanup() {
  if [ -n "$sandbox_pid" ]; then
    kill -TERM "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A fixed clock (this minute), so that the simulation below and the
# sandbox's history tell the same story.
now="$(($(date +%s) / 60 * 60))000"
"$sandbox" --port 0 --init-config "$work/config" --now "$now" >"$work/sandbox.out" \
  2>"$work/sandbox.err" &
sandbox_pid=$!

# The sandbox prints "listening on <url>" once it accepts connections.
url=""
for _ in $(seq 200); do
  url="$(sed -n '1s/^listening on //p' "$work/sandbox.out")"
  [ -n "$url" ] && break
  if ! kill -0 "$sandbox_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$url" ]; then
  echo "tour: the sandbox did not start:" >&2
  cat "$work/sandbox.err" >&2
  exit 1
fi

# What the sandbox tells a user to paste into a shell. The service's
# address comes from the API endpoint, so AS_SERVER is not needed.
export ORVANECLOUD_CONFIG_HOME="$work/config"
export SSL_CERT_FILE="$work/config/sandbox-certificate.pem"
cd "$work"

echo "The sandbox platform listens on $url."
echo "Configuration directory: $ORVANECLOUD_CONFIG_HOME (logged in, space 'dev' targeted)."

# Runs one command, its command line printed first; fails the tour when the
# command fails.
run() {
  printf '\n$ auto-scaling %s\n' "$*"
  if ! "$plugin" "$@"; then
    echo "tour: 'auto-scaling $*' failed" >&2
    exit 1
  fi
}

# Runs one command that must fail with status 1.
run_failing() {
  printf '\n$ auto-scaling %s\n' "$*"
  local status=0
  "$plugin" "$@" || status=$?
  if [ "$status" -ne 1 ]; then
    echo "tour: 'auto-scaling $*' ended with status $status instead of 1" >&2
    exit 1
  fi
  echo "(exit status 1, as expected: the policy was detached)"
}

# The answers to policy-create's questions, one per line: instance limits,
# a Memory rule and a Throughput rule for a Java application (empty lines
# take the service's defaults), then a weekday schedule and a specific date
# in India Standard Time, and the file to save.
cat >answers.txt <<ANSWERS
2
6
0
0
30
80
0
1
1
50
300
600
600
300
y
2
100
500
0
1
0
2




n
y
+05:30
2
y
08:00
18:00
3
6
1,2,3,4,5
n
y
2024-12-24
00:00
2024-12-26
23:59
4
8
n
policy.json
ANSWERS

printf '\n$ auto-scaling policy-create < answers.txt\n'
if ! "$plugin" policy-create <answers.txt; then
  echo "tour: 'auto-scaling policy-create' failed" >&2
  exit 1
fi
echo
printf '\n$ cat policy.json\n'
cat policy.json
echo

printf '\n$ as-sandbox check policy.json\n'
echo "(what is wrong with the policy, before it is attached: status 3 means findings)"
status=0
"$sandbox" check policy.json || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
  echo "tour: 'as-sandbox check policy.json' ended with status $status" >&2
  exit 1
fi
echo "(exit status $status)"

printf '\n$ as-sandbox simulate policy.json --now %s\n' "$now"
echo "(what the policy would have done over the last day under the built-in working day)"
if ! "$sandbox" simulate policy.json --now "$now"; then
  echo "tour: 'as-sandbox simulate policy.json' failed" >&2
  exit 1
fi

run policy-attach myapp -p policy.json
echo "(the sandbox's history of myapp now holds the same events as the chart)"
run history-show myapp
run policy-show myapp
run policy-show myapp --json
echo
run policy-disable myapp
run policy-enable myapp
run history-show myapp --json
echo
run policy-detach myapp
run_failing policy-show myapp

printf '\nThe tour is over; the sandbox stops now.\n'
