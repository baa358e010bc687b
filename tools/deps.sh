#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (as root), or
# prints the one command to run; then the npm packages of the web page's
# editor, of the VS Code extension, of the TextMate grammar test and of the
# web page's test, from their committed lock files.
# `tools/deps.sh build` installs only what building the programs needs,
# `tools/deps.sh web` only what building the web page needs.
set -euo pipefail
mode=${1:-test}
packages=(cmake ninja-build g++ pkg-config libgmp-dev libutf8proc-dev libsdl2-dev libx11-dev libboost1.81-dev nlohmann-json3-dev dpkg-dev)
# The web page: emscripten with the module its optimizer needs, dpkg-dev to
# unpack Debian's sources of GMP and utf8proc; its tests run in Chromium.
web_packages=(emscripten node-acorn xz-utils)
[ "$mode" = web ] && packages=(cmake ninja-build pkg-config python3 dpkg-dev libboost1.81-dev "${web_packages[@]}")
[ "$mode" != build ] && [ "$mode" != web ] && packages+=(
  "${web_packages[@]}" chromium
  clang-14 libclang-rt-14-dev python3 libgtest-dev
  xvfb time
  openbox fluxbox metacity wmctrl x11-utils
  dpkg-dev groff-base vim neovim lintian
)
# `tools/deps.sh report` adds what bench/report.py draws its plot with, and
# the Lua it compares line-interpreter with.
[ "$mode" = report ] && packages+=(python3-matplotlib lua5.4)
# Node.js may come from elsewhere than Debian; only a missing command counts.
if [ "$mode" != build ]; then
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Please install the build dependencies first:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ "$mode" = build ] && exit 0
# The page's editor, bundled into the page when it is built.
web_page=$(cd "$(dirname "$0")/../web" && pwd)
if [ ! "$web_page/node_modules/.package-lock.json" -nt "$web_page/package-lock.json" ]; then
  npm ci --prefix "$web_page" --no-audit --no-fund --loglevel=error >/dev/null
fi
[ "$mode" = web ] && exit 0
editors_test=$(cd "$(dirname "$0")/../tests/editors" && pwd)
if [ ! "$editors_test/node_modules/.package-lock.json" -nt "$editors_test/package-lock.json" ]; then
  npm ci --prefix "$editors_test" --no-audit --no-fund --loglevel=error >/dev/null ||
    echo "warning: npm ci in tests/editors failed; the TextMate grammar test will be skipped" >&2
fi
vscode_extension=$(cd "$(dirname "$0")/../editors/vscode" && pwd)
if [ ! "$vscode_extension/node_modules/.package-lock.json" -nt "$vscode_extension/package-lock.json" ]; then
  npm ci --prefix "$vscode_extension" --omit=dev --no-audit --no-fund --loglevel=error >/dev/null ||
    echo "warning: npm ci in editors/vscode failed; the VS Code extension test will be skipped" >&2
fi
web_test=$(cd "$(dirname "$0")/../tests/web" && pwd)
if [ ! "$web_test/node_modules/.package-lock.json" -nt "$web_test/package-lock.json" ]; then
  npm ci --prefix "$web_test" --no-audit --no-fund --loglevel=error >/dev/null
fi
