#!/usr/bin/env bash
# Builds the program (release) and runs one headless fetch run in the built program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_dependencies.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tessholm_alert
exec build/release/bin/tessholm_alert --fetch "$@"
