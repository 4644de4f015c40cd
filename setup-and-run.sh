#!/usr/bin/env bash
# Installs and builds the project, then tours every command against the local
# sandbox platform (started on a free loopback port and stopped at the end).
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh
exec scripts/tour.sh build
