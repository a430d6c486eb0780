#!/usr/bin/env bash
# Replays every golden demo and writes its digest beside it (tests/golden/demos/*.digest).
#   tests/golden/refresh.sh [BUILD_DIR]    (default: build; ./build.sh golden builds first)
# Run it only when the game is meant to play differently, and say why in the commit.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
for demo in "$here"/demos/*.demo; do
  "$build/tests/golden/golden_digest" "$demo" >"${demo%.demo}.digest"
  echo "refresh.sh: $(basename "${demo%.demo}.digest")"
done
