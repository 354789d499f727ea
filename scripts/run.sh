#!/usr/bin/env bash
# Installs what is missing, builds Nimbrel (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --runtime-only
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DNIMBREL_TESTS=OFF -DNIMBREL_BENCH=OFF >/dev/null
cmake --build build/release --target nimbrel -j"$(nproc)"
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: starting Nimbrel under xvfb-run (a virtual screen nobody sees)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/release/nimbrel
fi
exec build/release/nimbrel
