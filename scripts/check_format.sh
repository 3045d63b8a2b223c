#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format
# says (clang-format 14, Debian 12). Prints the places that differ and exits
# non-zero when there is one; `clang-format -i` on a named file fixes it.
#   scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_dependencies.sh clang-format
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "Format geprüft: $(git ls-files '*.cpp' '*.h' | wc -l) Dateien"
