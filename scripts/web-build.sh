# Sourced by the scripts that build the page.

# build_web_page BUILD_DIR [CMAKE ARGS...]: configures the page with Debian's emscripten and
# builds it; the page lands in BUILD_DIR/page. Its system libraries come prebuilt with the
# package (/usr/share/emscripten/cache, frozen), so nothing is built on first use.
build_web_page() {
  local dir=$1
  shift
  # Debian's emcc runs its JavaScript tools with Debian's node modules (acorn, terser).
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUELVANTA_WEB=ON -DQUELVANTA_WINDOW=OFF \
    -DBUILD_TESTING=OFF -DQUELVANTA_BENCHMARKS=OFF -DQUELVANTA_EXPERIMENTS=OFF "$@" >/dev/null \
    2> >(grep -v "^configure: " >&2)
  cmake --build "$dir" -j "${jobs:-$(nproc)}"
}
