# Sourced by the build scripts: when ccache is present, sets `launcher` to the CMake option that
# compiles through it and points it at a cache that outlives the build folders, so that the build
# trees, and later runs from another clone, share compiled objects. Paths under the repository are
# hashed relative to it and the build folder's own path is left out of the hash.
# Without ccache, `launcher` clears any launcher an earlier configure left in the CMake cache.
root="${root:?set root to the repository before sourcing ccache.sh}"
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$root"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
fi
