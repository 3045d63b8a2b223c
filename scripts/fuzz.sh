#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`, clang-14 with address and
# undefined-behaviour sanitizers) and runs them, one after the other:
#
# 1. every target over its inputs in fuzz/regressions/<target>/, which once
#    made it fail: a failure there fails the script;
# 2. every target for the given time, starting from a temporary copy of
#    fuzz/corpus/<target>/ (the committed corpus does not grow), for the
#    store target together with the JSON test cases of ../shared/corpus/json
#    when that folder is there. A crashing input is saved under
#    fuzz/regressions/<target>/ to be committed.
#
# Prints per target the executions and the coverage (libFuzzer's cov: and ft:)
# and exits 1 when a target failed.
#
# Usage: scripts/fuzz.sh [seconds per target, default 30; 0: regressions only] [target...]
#   targets: article_page article_store config feed_date feed_parser google_links (default: all)
#   TESSHOLM_JOBS  parallel build jobs (default 2)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$source_dir/build/fuzz"
jobs="${TESSHOLM_JOBS:-2}"

seconds=30
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi

# Longest input per target: a date is one short line, the rest are whole files.
max_len_of() {
  case "$1" in
    feed_date) echo 256 ;;
    config) echo 16384 ;;
    *) echo 65536 ;;
  esac
}

# Further seeds per target from beside the project: the collected real-world
# and test files in shared/corpus stay there and are not copied into fuzz/corpus.
shared_seeds_of() {
  case "$1" in
    article_store) echo "$source_dir/../shared/corpus/json" ;;
  esac
}

# --- Debian packages --------------------------------------------------------

packages=(
  clang-14 libfuzzer-14-dev libstdc++-12-dev cmake ninja-build pkg-config
  libcurl4-openssl-dev libexpat1-dev libicu-dev libssl-dev nlohmann-json3-dev
)
bash "$source_dir/scripts/install_dependencies.sh" "${packages[@]}"

# --- Build ------------------------------------------------------------------

cd "$source_dir"
cmake --preset fuzz >/dev/null
mapfile -t known_targets <"$build_dir/fuzzers.txt"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${known_targets[@]}")
for target in "${targets[@]}"; do
  [[ " ${known_targets[*]} " == *" $target "* ]] || {
    echo "Unbekanntes Fuzz-Ziel: $target (bekannt: ${known_targets[*]})" >&2
    exit 2
  }
done
cmake --build "$build_dir" -j"$jobs" --target "${targets[@]/%/_fuzzer}"

# --- Runs -------------------------------------------------------------------

# In memory where possible: the store and configuration targets save files,
# and every save syncs to the disk.
temp_root="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && temp_root=/dev/shm
work_dir="$(mktemp -d "$temp_root/tessholm-fuzz-run.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT
# The targets' own scratch folders land here too, also after a crash.
export TMPDIR="$work_dir"

failed=()
summary=()

# The inputs of a folder, without the placeholder that keeps it in git.
inputs_of() {
  find "$1" -maxdepth 1 -type f ! -name .gitkeep | sort
}

run_regressions() {
  local target="$1" fuzzer="$2"
  local -a inputs
  mapfile -t inputs < <(inputs_of "fuzz/regressions/$target")
  [ ${#inputs[@]} -eq 0 ] && return 0
  echo "== $target: ${#inputs[@]} Regressionseingaben"
  if ! "$fuzzer" -rss_limit_mb=2048 -timeout=10 "${inputs[@]}" >"$work_dir/$target-regressions.log" 2>&1; then
    tail -n 40 "$work_dir/$target-regressions.log"
    echo "== $target: eine Regressionseingabe schlägt fehl"
    return 1
  fi
}

run_fuzzer() {
  local target="$1" fuzzer="$2"
  local corpus="$work_dir/$target-corpus" artifacts="$work_dir/$target-artifacts" log="$work_dir/$target.log"
  mkdir -p "$corpus" "$artifacts"
  inputs_of "fuzz/corpus/$target" | xargs -r cp -t "$corpus"
  local seeds
  seeds="$(shared_seeds_of "$target")"
  if [ -n "$seeds" ] && [ -d "$seeds" ]; then
    inputs_of "$seeds" | xargs -r cp -t "$corpus"
  fi
  echo "== $target: $seconds s"
  local status=0
  "$fuzzer" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?

  # The last status line holds the final coverage; the final stats the executions.
  local last_line execs per_second
  last_line="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  per_second="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  [ -n "$execs" ] || execs="$(sed -E 's/^#([0-9]+).*/\1/' <<<"$last_line")"
  summary+=("$(printf '%-14s execs %10s  execs/s %6s  cov %6s  ft %7s  corp %s' "$target" "$execs" "${per_second:--}" \
    "$(grep -oE 'cov: [0-9]+' <<<"$last_line" | cut -d' ' -f2)" "$(grep -oE 'ft: [0-9]+' <<<"$last_line" | cut -d' ' -f2)" \
    "$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$last_line" | cut -d' ' -f2)")")

  [ "$status" -eq 0 ] && return 0
  grep -E -A 40 '^==[0-9]+==ERROR|^invariant broken|^SUMMARY|runtime error' "$log" | head -n 60 || tail -n 40 "$log"
  local artifact
  for artifact in "$artifacts"/*; do
    [ -e "$artifact" ] || continue
    cp "$artifact" "fuzz/regressions/$target/"
    echo "== $target: fehlerhafte Eingabe gesichert: fuzz/regressions/$target/$(basename "$artifact") (bitte committen)"
  done
  return 1
}

for target in "${targets[@]}"; do
  fuzzer="$build_dir/fuzz/${target}_fuzzer"
  if ! run_regressions "$target" "$fuzzer"; then
    failed+=("$target")
    continue
  fi
  [ "$seconds" -eq 0 ] && continue
  run_fuzzer "$target" "$fuzzer" || failed+=("$target")
done

if [ ${#summary[@]} -gt 0 ]; then
  echo "== Ergebnis"
  printf '%s\n' "${summary[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "== Fehlgeschlagen: ${failed[*]}"
  exit 1
fi
echo "== Alle Fuzz-Ziele ohne Fehler"
