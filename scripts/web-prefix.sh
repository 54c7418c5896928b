#!/usr/bin/env bash
# The libraries of the browser build, compiled with emcc from Debian's own source packages
# into one static prefix: zlib, libpng (FreeType draws the colour emoji from PNG strikes),
# FreeType, SDL2, SDL2_ttf, SDL2_mixer (no decoders: every clip is synthesized) and the
# SQLite amalgamation. scripts/web keys the prefix by a hash of this file, so a change here
# builds it anew. Usage: web-prefix.sh PREFIX WORKDIR (WORKDIR is scratch space).
set -euo pipefail
prefix="$1"
work="$2"
jobs="${ZINDLE_WEB_JOBS:-4}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" \
  "$prefix/include" "$prefix/lib"

# apt-get source through a configuration of its own: the system's sources stay untouched.
# The release itself only: the mirror here serves no sources of the security archive.
cat >"$work/apt/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
  -o APT::Sandbox::User=root -qq)
apt-get "${apt_opts[@]}" update
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only \
  zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-mixer sqlite3)
# Upstream tarballs only: none of Debian's patches concern a static wasm build.
unpack() { # unpack PACKAGE -> prints the source directory
  local tarball dir="$work/src/$1.d"
  tarball="$(ls "$work/src/$1"_*.orig.tar.*)"
  tarball="${tarball%%$'\n'*}"
  mkdir -p "$dir"
  tar -C "$dir" --strip-components=1 -xf "$tarball"
  echo "$dir"
}
flags=(-O2)
cc() { emcc "${flags[@]}" "$@"; }
archive() { # archive LIB OBJDIR
  emar rcs "$prefix/lib/$1" "$2"/*.o
}

# zlib: one copy for FreeType, libpng and the game.
z="$(unpack zlib)"
mkdir -p "$work/o/z"
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil; do
  cc -c "$z/$f.c" -o "$work/o/z/$f.o" -DHAVE_UNISTD_H -DHAVE_STDARG_H
done
archive libz.a "$work/o/z"
cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"

# libpng, with its default option set.
p="$(unpack libpng1.6)"
cp "$p/scripts/pnglibconf.h.prebuilt" "$p/pnglibconf.h"
mkdir -p "$work/o/png"
for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
  pngwio pngwrite pngwtran pngwutil; do
  cc -c "$p/$f.c" -o "$work/o/png/$f.o" -I"$prefix/include" -I"$p"
done
archive libpng.a "$work/o/png"
cp "$p/png.h" "$p/pngconf.h" "$p/pnglibconf.h" "$prefix/include/"

# FreeType: zlib and PNG on, no HarfBuzz, bzip2 or Brotli.
ft="$(unpack freetype)"
emcmake cmake -S "$ft" -B "$work/b/ft" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng.a" >/dev/null
cmake --build "$work/b/ft" -j "$jobs" >/dev/null
cmake --install "$work/b/ft" >/dev/null

# SDL2 with its emscripten backend, no threads (the page runs without COOP/COEP headers).
sdl="$(unpack libsdl2)"
emcmake cmake -S "$sdl" -B "$work/b/sdl" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF >/dev/null
cmake --build "$work/b/sdl" -j "$jobs" >/dev/null
cmake --install "$work/b/sdl" >/dev/null

# SDL2_ttf: one source file over FreeType.
ttf="$(unpack libsdl2-ttf)"
mkdir -p "$work/o/ttf"
cc -c "$ttf/SDL_ttf.c" -o "$work/o/ttf/SDL_ttf.o" -I"$prefix/include/SDL2" \
  -I"$prefix/include/freetype2" -I"$prefix/include"
archive libSDL2_ttf.a "$work/o/ttf"
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"

# SDL2_mixer without any decoder: chunks come from memory in the device format.
mix="$(unpack libsdl2-mixer)"
mkdir -p "$work/o/mix"
for f in "$mix"/src/*.c "$mix"/src/codecs/*.c; do
  cc -c "$f" -o "$work/o/mix/$(basename "$f" .c).o" -I"$prefix/include/SDL2" -I"$mix/include" \
    -I"$mix/src" -I"$mix/src/codecs"
done
archive libSDL2_mixer.a "$work/o/mix"
cp "$mix/include/SDL_mixer.h" "$prefix/include/SDL2/"

# SQLite: the amalgamation is generated from the source tree by a native build (tclsh).
sq="$(unpack sqlite3)"
mkdir -p "$work/b/sqlite" "$work/o/sqlite"
(cd "$work/b/sqlite" && "$sq/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
cc -c "$work/b/sqlite/sqlite3.c" -o "$work/o/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
  -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0
archive libsqlite3.a "$work/o/sqlite"
cp "$work/b/sqlite/sqlite3.h" "$prefix/include/"

# What went in, for the record.
ls "$work/src"/*.dsc | xargs -n1 basename >"$prefix/SOURCES"
