# ccache, configured so that clones in other folders share one cache: CI's fresh clone of a
# submission reuses the objects its developer already built.
#
# - base_dir rewrites absolute paths under the source root to relative ones before hashing, and
#   hash_dir off keeps the build folder out of the hash; -ffile-prefix-map (set with the compile
#   options) keeps the folder out of the objects' debug information as well.
# - The sloppiness is what precompiled headers need: their .gch is checked by content, not by
#   time stamps, and the macros they define are not hashed twice.
# - ccache leaves the values of -ffile-prefix-map out of its hash, so objects built with another
#   mapping would be reused: the namespace names the mapping in force and changes with it.
# - The size holds the check, asan, tsan and release configurations of the whole engine (about
#   0.15 GB each, compressed, for a tenth of it today) and some history of each.
find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
set(OXLEN_CCACHE_MAXSIZE "10G" CACHE STRING "Size of the shared compiler cache")
if(CCACHE_PROGRAM AND ENV_PROGRAM)
    set(_launcher ${ENV_PROGRAM}
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_MAXSIZE=${OXLEN_CCACHE_MAXSIZE}
        CCACHE_NAMESPACE=oxlen-prefix-map-source-root
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
