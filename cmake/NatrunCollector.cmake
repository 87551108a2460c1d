# The collector of the managed runtime (Platform/Natrun): bdwgc 8.2.2 built from its Debian source
# package as a static, position-independent library with hidden symbols, so that libnatrun.so
# carries the process's one collector and exports only what its version script names. The
# runtime's additions to the collector (NatrunGcAdditions.cpp) need its private headers, which no
# binary package ships.
#
# Tools/install-deps.sh fetches the source package into a cache outside the tree; configure checks
# its SHA-256 again and unpacks it into the build folder. Where it cannot be had,
# -DOXLEN_NATRUN_SHARED_COLLECTOR=ON keeps the shared libgc.so.1 without the additions.
#
# Targets: natrun_collector (the collector, or the shared library in the fallback) and
# natrun_collector_private (the collector's build options and private headers, for the additions
# and their tests). OXLEN_NATRUN_COLLECTOR_ADDITIONS tells which of the two builds this is.
option(OXLEN_NATRUN_SHARED_COLLECTOR "Link the managed runtime against the shared libgc, without the collector additions" OFF)

set(OXLEN_NATRUN_COLLECTOR_VERSION 8.2.2)
set(OXLEN_NATRUN_COLLECTOR_SHA256 f30107bcb062e0920a790ffffa56d9512348546859364c23a14be264b38836a0)
if(DEFINED ENV{OXLEN_CACHE_DIR})
    set(_gc_cache_default $ENV{OXLEN_CACHE_DIR}/libgc)
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_gc_cache_default $ENV{XDG_CACHE_HOME}/oxlen/libgc)
else()
    set(_gc_cache_default $ENV{HOME}/.cache/oxlen/libgc)
endif()
set(OXLEN_NATRUN_COLLECTOR_TARBALL ${_gc_cache_default}/libgc_${OXLEN_NATRUN_COLLECTOR_VERSION}.orig.tar.gz
    CACHE FILEPATH "The collector's source tarball (Tools/install-deps.sh fetches it)")

if(OXLEN_NATRUN_SHARED_COLLECTOR)
    message(STATUS "Managed runtime: shared libgc, without the collector additions")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(BDWGC REQUIRED IMPORTED_TARGET bdw-gc)
    add_library(natrun_collector INTERFACE)
    target_link_libraries(natrun_collector INTERFACE PkgConfig::BDWGC)
    set(OXLEN_NATRUN_COLLECTOR_ADDITIONS OFF)
    return()
endif()

if(NOT EXISTS ${OXLEN_NATRUN_COLLECTOR_TARBALL})
    message(FATAL_ERROR "The collector's source ${OXLEN_NATRUN_COLLECTOR_TARBALL} is missing: run "
        "Tools/install-deps.sh, or configure with -DOXLEN_NATRUN_SHARED_COLLECTOR=ON")
endif()
file(SHA256 ${OXLEN_NATRUN_COLLECTOR_TARBALL} _gc_sha256)
if(NOT _gc_sha256 STREQUAL OXLEN_NATRUN_COLLECTOR_SHA256)
    message(FATAL_ERROR "${OXLEN_NATRUN_COLLECTOR_TARBALL} has SHA-256 ${_gc_sha256}, "
        "not ${OXLEN_NATRUN_COLLECTOR_SHA256}")
endif()
set(_gc_unpacked ${CMAKE_BINARY_DIR}/_deps/collector)
set(_gc_source ${_gc_unpacked}/gc-${OXLEN_NATRUN_COLLECTOR_VERSION})
if(NOT EXISTS ${_gc_source}/extra/gc.c)
    file(ARCHIVE_EXTRACT INPUT ${OXLEN_NATRUN_COLLECTOR_TARBALL} DESTINATION ${_gc_unpacked})
endif()

# The options of the distribution's own build (threads with parallel marking and thread-local
# allocation, gcj support, interior pointers, munmap); every file compiled against the private
# headers must see the same ones, since they change the collector's internal layout.
add_library(natrun_collector_private INTERFACE)
target_include_directories(natrun_collector_private SYSTEM INTERFACE ${_gc_source}/include)
target_compile_definitions(natrun_collector_private INTERFACE
    GC_BUILD GC_THREADS _REENTRANT PARALLEL_MARK THREAD_LOCAL_ALLOC HANDLE_FORK GC_GCJ_SUPPORT GC_ENABLE_SUSPEND_THREAD
    ENABLE_DISCLAIM JAVA_FINALIZATION GC_ATOMIC_UNCOLLECTABLE NO_DEBUGGING USE_MMAP USE_MUNMAP
    ALL_INTERIOR_POINTERS NO_EXECUTE_PERMISSION GC_BUILTIN_ATOMIC HAVE_DL_ITERATE_PHDR HAVE_DLADDR
    HAVE_PTHREAD_SETNAME_NP_WITH_TID GC_NOT_DLL)

# The public headers as the runtime includes them (<gc/gc.h>), ahead of any installed copy.
file(COPY ${_gc_source}/include/ DESTINATION ${_gc_unpacked}/public/gc FILES_MATCHING PATTERN "*.h"
    PATTERN private EXCLUDE PATTERN extra EXCLUDE)

# One object per source: the single-file build would make the internals the additions use static.
set(_gc_sources alloc.c reclaim.c allchblk.c misc.c mach_dep.c os_dep.c mark_rts.c headers.c mark.c obj_map.c
    blacklst.c finalize.c new_hblk.c dbg_mlc.c malloc.c dyn_load.c typd_mlc.c ptr_chck.c mallocx.c gc_dlopen.c
    pthread_start.c pthread_stop_world.c pthread_support.c specific.c thread_local_alloc.c gcj_mlc.c fnlz_mlc.c)
list(TRANSFORM _gc_sources PREPEND ${_gc_source}/)
add_library(natrun_collector STATIC ${_gc_sources})
target_include_directories(natrun_collector SYSTEM BEFORE PUBLIC ${_gc_unpacked}/public)
target_link_libraries(natrun_collector PRIVATE natrun_collector_private PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(natrun_collector PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    UNITY_BUILD OFF)
# Third-party code: its own warnings stay out of ours, and the sanitizers of the check builds
# would trip over the collector's conservative scanning of stacks and heap.
target_compile_options(natrun_collector PRIVATE -w -O2 -fno-sanitize=all -fno-strict-aliasing)
set(OXLEN_NATRUN_COLLECTOR_ADDITIONS ON)
