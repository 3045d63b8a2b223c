#!/usr/bin/env bash
# Lints every shell script of the project with shellcheck: the tracked *.sh
# files and every other tracked file that starts with a shell's "#!" (.ci/run).
# A check is switched off only at its line, with a comment saying why.
# Exit status: non-zero when shellcheck finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v shellcheck >/dev/null || bash scripts/install_dependencies.sh shellcheck

scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  if [[ "$file" == *.sh ]] || head -n 1 "$file" | grep -Eq '^#!.*[/ ](ba|da)?sh( |$)'; then
    scripts+=("$file")
  fi
done < <(git ls-files -z)

# -x follows the scripts that others source (paths relative to the project folder).
shellcheck -x "${scripts[@]}"
echo "Shell-Skripte geprüft: ${#scripts[@]}"
