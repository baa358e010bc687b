#!/usr/bin/env bash
# ./build.sh example   build the release programs and run a bundled example
# ./build.sh test      build (GCC, Clang, sanitizers) and run every test
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh

build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

case "${1:-}" in
  example)
    build release
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
      echo "(no display found: running the window headless)" >&2
      export SDL_VIDEODRIVER=dummy
    fi
    build/release/line-interpreter/line-interpreter examples/hello.a
    build/release/semicolon-interpreter/semicolon-interpreter examples/hello.semi
    ;;
  test)
    for preset in ci-release ci-clang ci-asan; do
      echo "== $preset"
      build "$preset"
      ctest --preset "$preset"
    done
    ;;
  *)
    echo "usage: $0 example|test" >&2
    exit 2
    ;;
esac
