#!/usr/bin/env bash
# Without internet: serves our sample feeds on loopback and runs one fetch into ./demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_dependencies.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tessholm_alert tessholm_demo
exec build/release/tests/tessholm_demo "$PWD/demo"
