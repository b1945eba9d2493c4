#!/usr/bin/env bash
# Instructions per frame, counted by callgrind (repeatable, unlike timings):
# level 0 of the gameplay scene and each benchmark scene, headless. Each scene
# runs twice, 60 and 660 frames; the difference over 600 frames leaves start-up out.
# Usage: bench/instructions.sh [path/to/scene_runner]   (a release build is the default)
set -euo pipefail
cd "$(dirname "$0")/.."
runner="${1:-build/release/bench/scene_runner}"
if ! command -v valgrind >/dev/null; then
  echo "instructions: valgrind is not installed (scripts/setup installs it)" >&2
  exit 0
fi
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

count() {  # scene frames -> total instructions
  local out="$data/callgrind.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$runner" --data-dir "$data" \
    --scene "$1" --frames "$2" >/dev/null 2>&1
  awk '/^summary:/ {print $2}' "$out"
}

per_frame() {
  local short long
  short=$(count "$1" 60)
  long=$(count "$1" 660)
  echo $(( (long - short) / 600 ))
}

printf '%-28s %s\n' "scene" "instructions per frame"
printf '%-28s %s\n' "gameplay (level 0)" "$(per_frame gameplay)"
for s in bench/scenes/*.scene.json; do
  printf '%-28s %s\n' "$(basename "$s" .scene.json)" "$(per_frame "$s")"
done
