#!/usr/bin/env bash
# Installs the build in $1 into a scratch prefix, then builds and runs the demo against that package.
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$1" --prefix "$scratch/prefix" >/dev/null
cmake -S "$(dirname "$0")" -B "$scratch/build" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix"
cmake --build "$scratch/build"
"$scratch/build/consumer" "$scratch/demo.obj"
test -s "$scratch/demo.obj"
