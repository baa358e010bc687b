#!/usr/bin/env bash
# Builds and checks the project: ./build.sh --help lists what it does.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<EOF
usage: $0 example|test|web
  example  build the release programs and run examples/hello.a and examples/hello.semi;
           the build tree then installs (cmake --install build/release) and packages
           ((cd build/release && cpack -G DEB))
  web      build the web page into build/web
  test     build with GCC, Clang and the sanitizers and run every test, then the
           Debian package, the fuzz targets and the web page's tests
EOF
}

# Nothing is installed before the argument is known to be one of ours.
case "${1:-}" in
  example) tools/deps.sh build ;;
  web) tools/deps.sh web ;;
  test) tools/deps.sh ;;
  -h|--help)
    usage
    exit 0
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac

build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

# The page: the programs built with emscripten twice, waiting for the user
# through JSPI and, for browsers without it, through Asyncify (cmake/Web.cmake).
web_page() {
  web/libs.sh build/web-libs
  rm -rf build/web
  local wait
  for wait in jspi asyncify; do
    emcmake cmake -S . -B "build/web-$wait" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEBIAN_HARDENING=OFF \
      -DWARNINGS_AS_ERRORS=ON -DWEB_WAIT="$wait" -DWEB_LIBS="$PWD/build/web-libs" -DWEB_PAGE_DIR="$PWD/build/web" >/dev/null
    cmake --build "build/web-$wait"
  done
}

package() {  # release build folder
  local dir=$1 deb depends root program dialect kind file
  if ! grep -qx 'DEBIAN_HARDENING:BOOL=ON' "$dir/CMakeCache.txt"; then
    echo "$dir is not built with DEBIAN_HARDENING=ON" >&2
    return 1
  fi
  rm -rf "$dir/package"
  (cd "$dir" && cpack -G DEB -B package >/dev/null)
  deb=$(echo "$dir"/package/toy-interpreters_*.deb)
  lintian --fail-on error,warning "$deb"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libgmp10 libutf8proc2 libsdl2-2.0-0 libx11-6; do
    if ! grep -q "\b$lib\b" <<<"$depends"; then
      echo "$deb does not depend on $lib (Depends: $depends)" >&2
      return 1
    fi
  done
  root=$PWD/$dir/package/root
  dpkg -x "$deb" "$root"
  local programs=() files=(share/doc/toy-interpreters/copyright share/doc/toy-interpreters/changelog.Debian.gz)
  for dialect in linedialect semicolondialect; do
    for kind in syntax ftdetect compiler; do
      files+=("share/vim/vimfiles/$kind/$dialect.vim")
    done
  done
  for program in line-interpreter semicolon-interpreter semicolon-interpreter-core; do
    files+=("bin/$program" "share/man/man1/$program.1.gz")
    programs+=(--program "$program=$root/usr/bin/$program")
  done
  files+=("bin/toy-language-server" "share/man/man1/toy-language-server.1.gz")
  for file in "${files[@]}"; do
    if [ ! -f "$root/usr/$file" ]; then
      echo "$deb does not install /usr/$file" >&2
      return 1
    fi
  done
  for example in tests/cases/examples/*.case; do
    python3 tests/e2e/run_case.py "${programs[@]}" "$example"
  done
  echo "$deb: installs and runs the examples"
}

case "${1:-}" in
  example)
    # The programs and their manual pages, all that installing and packaging
    # take: no tests, no test tools.
    cmake --preset release -DBUILD_TESTING=OFF >/dev/null
    cmake --build --preset release
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
      echo "(no display found: running the window headless)" >&2
      export SDL_VIDEODRIVER=dummy
    fi
    echo "== line-interpreter examples/hello.a"
    build/release/line-interpreter/line-interpreter examples/hello.a
    echo "== semicolon-interpreter examples/hello.semi"
    build/release/semicolon-interpreter/semicolon-interpreter examples/hello.semi
    ;;
  test)
    for preset in ci-release ci-clang ci-asan; do
      echo "== $preset"
      build "$preset"
      ctest --preset "$preset"
    done
    echo "== package"
    package build/ci-release
    echo "== fuzz"
    build fuzz
    fuzz/run.sh build/fuzz 20
    echo "== web"
    web_page
    python3 tests/web/run.py build/web
    python3 tests/web/run.py build/web --wait asyncify
    ;;
  web)
    web_page
    echo "The page is in build/web: run python3 -m http.server -d build/web and open the address it prints."
    ;;
esac
