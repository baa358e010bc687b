#!/usr/bin/env bash
# web/libs.sh DIR: the libraries of the web build, from Debian's source
# packages, into DIR (kept between builds):
#   DIR/gmp/        GMP and its C++ class header, built for WebAssembly with
#                   emconfigure/emmake as the generic C version
#   DIR/utf8proc/   the source files of utf8proc, which the web build compiles
#                   itself
# The sources come from the deb-src twins of the system's own Debian sources,
# through a private apt configuration in DIR/apt: the system's is left alone.
set -euo pipefail
dir=$(realpath -m "$1")
mkdir -p "$dir"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten's optimizer needs Debian's acorn
# The programs that configure runs are JavaScript for node, whose fetch()
# cannot load a WebAssembly file by its path.
export NODE_OPTIONS="${NODE_OPTIONS:-} --no-experimental-fetch"

apt_options=()
fetch_sources() {  # packages...
  local apt=$dir/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/src"
  local file found=0
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    grep -q '^Types:.*\bdeb\b' "$file" || continue
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources.list.d/$(basename "$file")"
    found=1
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list.d/system.list"
    found=1
  fi
  if [ "$found" = 0 ]; then
    echo "web/libs.sh: no Debian package source found in /etc/apt" >&2
    exit 1
  fi
  apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
  apt-get -qq "${apt_options[@]}" update
  (cd "$dir/src" && apt-get -qq "${apt_options[@]}" source "$@" >/dev/null)
}

source_of() {  # package: its unpacked source folder
  local found
  found=$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1)
  [ -n "$found" ] || { echo "web/libs.sh: no source of $1 in $dir/src" >&2; exit 1; }
  echo "$found"
}

# Debian's GMP source has no manual; its packaging drops the doc folder from
# configure.ac and Makefile.am and regenerates both. The same change, made
# to the generated files, spares autoreconf.
drop_manual() {  # gmp source folder
  local src=$1
  sed -i 's| doc/Makefile tune/Makefile| tune/Makefile|' "$src/configure"
  sed -i 's|^\(SUBDIRS = .*\) doc$|\1|' "$src/Makefile.in"
  if grep -q 'doc/Makefile tune' "$src/configure" || grep -q '^SUBDIRS = .* doc$' "$src/Makefile.in"; then
    echo "web/libs.sh: cannot drop the manual from $src" >&2
    exit 1
  fi
  # Newer than the sources they come from, or make would run automake.
  touch "$src/aclocal.m4" && sleep 1 && touch "$src/configure" "$src/config.in" && find "$src" -name Makefile.in -exec touch {} +
}

build_gmp() {
  local src build=$dir/gmp-build
  src=$(source_of gmp)
  drop_manual "$src"
  rm -rf "$build" "$dir/gmp"
  mkdir -p "$build"
  (
    cd "$build"
    emconfigure "$src/configure" --host=none --disable-assembly --enable-cxx --disable-shared --enable-static \
      --prefix="$dir/gmp" CFLAGS=-O2 "CXXFLAGS=-O2 -fexceptions" >configure.log 2>&1 ||
      { tail -n 30 configure.log >&2; exit 1; }
    emmake make -j"$(nproc)" >make.log 2>&1 || { tail -n 30 make.log >&2; exit 1; }
    emmake make install >install.log 2>&1 || { tail -n 30 install.log >&2; exit 1; }
  )
  rm -rf "$build"
}

if [ -f "$dir/gmp/lib/libgmp.a" ] && [ -f "$dir/utf8proc/utf8proc.c" ]; then
  exit 0
fi
echo "web/libs.sh: building GMP and fetching utf8proc from Debian's sources into $dir" >&2
rm -rf "$dir/src"
fetch_sources gmp utf8proc
build_gmp
rm -rf "$dir/utf8proc"
mkdir -p "$dir/utf8proc"
utf8proc_src=$(source_of utf8proc)
cp "$utf8proc_src"/{utf8proc.c,utf8proc.h,utf8proc_data.c,LICENSE.md} "$dir/utf8proc/"
echo "web/libs.sh: done" >&2
