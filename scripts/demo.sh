#!/usr/bin/env bash
# Without internet: serves our sample feeds on loopback and runs one fetch into ./demo.
# With --window: opens the window on ./demo instead, the sample server running
# until the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_dependencies.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tessholm_alert tessholm_demo
if [ "${1:-}" = --window ]; then
  exec build/release/tests/tessholm_demo --window "$PWD/demo"
fi
exec build/release/tests/tessholm_demo "$PWD/demo"
