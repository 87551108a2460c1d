# Helpers shared by every engine folder.
#
# An engine folder (Runtime/..., Modules/..., External/..., PlatformDependent/...) holds a
# CMakeLists.txt that declares its object library with oxlen_module() and its test executable
# with oxlen_test(). The folders are found by oxlen_add_engine_folders(), so adding a folder
# never touches this file or the root list.

include(GoogleTest)

# oxlen_module(<Name> SOURCES <files...> [DEPS <targets...>])
# Creates the object library oxlen_<Name>, linked into liboxlen.
function(oxlen_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target oxlen_${name})
    add_library(${target} OBJECT ${ARG_SOURCES})
    if(ARG_DEPS)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    endif()
    target_link_libraries(oxlen PRIVATE ${target})
    target_precompile_headers(${target} REUSE_FROM oxlen_engine_pch)
    # The header is C++; C sources (third-party code) compile without it.
    foreach(source ${ARG_SOURCES})
        if(source MATCHES "\\.c$")
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# The precompiled header every engine folder reuses: the standard headers engine sources include
# most, which are a third of what an engine source costs to compile. Engine headers still include
# what they use: the header check (oxlen_add_header_check) compiles each one on its own.
function(oxlen_add_engine_pch)
    set(source ${CMAKE_BINARY_DIR}/oxlen_engine_pch.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "")
    endif()
    add_library(oxlen_engine_pch OBJECT ${source})
    target_precompile_headers(oxlen_engine_pch PRIVATE
        <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <iterator> <new>
        <type_traits> <utility>)
endfunction()

# oxlen_test(<Label> [NEEDS_PLAYER] [ENVIRONMENT <VAR=value...>] SOURCES <files...>
#            [DEPS <targets...>])
# Creates the test executable Tests.<Label>, registered with CTest under the label <Label>.
# Paths of the build's own artifacts reach the tests in the environment, never as compile
# definitions: an object that held the build folder's path could not be shared across clones.
# NEEDS_PLAYER: the tests run the host application, whose path is in OXLEN_PLAYER_PATH, on a
# bundle of their own or on the empty game built beside it (Platform/Host).
function(oxlen_test label)
    cmake_parse_arguments(ARG "NEEDS_PLAYER" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
    set(target Tests.${label})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE oxlen oxlen_testing GTest::gtest GTest::gmock ${ARG_DEPS})
    oxlen_test_compile_settings(${target})
    target_precompile_headers(${target} REUSE_FROM oxlen_testing)
    set(environment ${ARG_ENVIRONMENT})
    if(ARG_NEEDS_PLAYER)
        add_dependencies(${target} oxlen-player empty-game-data)
        list(APPEND environment "OXLEN_PLAYER_PATH=$<TARGET_FILE:oxlen-player>")
    endif()
    oxlen_test_environment(${target} ${environment})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${label} TIMEOUT 120)
endfunction()

# oxlen_test_environment(<target> [VAR=value...])
# The variables every test of <target> runs with. The test property ENVIRONMENT would reach the
# discovered tests with only its first entry (test discovery splits the list once more), so the
# tests, and their discovery, start through `cmake -E env`.
function(oxlen_test_environment target)
    if(ARGN)
        set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${ARGN})
    endif()
endfunction()

# oxlen_serialized_file(<target> SOURCE <text file> OUTPUT <file>)
# Writes a serialized file from its text form with oxlen-datawriter (Tools/DataWriter) at build
# time; <target>, part of the default build, makes it, and whatever reads the file depends on
# <target>. The file is written again when the text or the writer changes.
function(oxlen_serialized_file target)
    cmake_parse_arguments(ARG "" "SOURCE;OUTPUT" "" ${ARGN})
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    get_filename_component(directory ${ARG_OUTPUT} DIRECTORY)
    add_custom_command(OUTPUT ${ARG_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
        COMMAND oxlen-datawriter ${source} ${ARG_OUTPUT}
        DEPENDS oxlen-datawriter ${source}
        COMMENT "Writing ${ARG_OUTPUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# oxlen_link_natrun(<target> <natrun|natrun_missing>)
# Links a program against the managed runtime of Platform/Natrun although it calls none of its
# functions directly: the engine finds them by name in the running process.
function(oxlen_link_natrun target variant)
    target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed ${variant} -Wl,--pop-state)
endfunction()

# Test sources compile with the options of OXLEN_TEST_COMPILE_OPTIONS (see Configurations.cmake);
# the engine code they call keeps the configuration's own. Test executables and their support
# library take the compiler's default code model (position-independent executables), so that the
# support library's precompiled header fits every test source.
# Test sources compile in batches of eight, one translation unit each: GoogleTest's headers and
# templates are then parsed and instantiated once per batch instead of once per source. Helpers
# of one test source therefore must not clash with those of another in its folder; shared ones go
# into the folder's test support header. In a batch each source is an included file, for which
# GCC's warning about types of anonymous namespaces (meant for headers) does not apply.
function(oxlen_test_compile_settings target)
    target_compile_options(${target} PRIVATE ${OXLEN_TEST_COMPILE_OPTIONS} -Wno-subobject-linkage)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE OFF
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# Adds every engine folder that has a CMakeLists.txt (tests are added by their folder).
function(oxlen_add_engine_folders)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
        ${CMAKE_SOURCE_DIR}/Runtime/*/CMakeLists.txt
        ${CMAKE_SOURCE_DIR}/Modules/*/CMakeLists.txt
        ${CMAKE_SOURCE_DIR}/External/*/CMakeLists.txt
        ${CMAKE_SOURCE_DIR}/PlatformDependent/*/CMakeLists.txt)
    list(SORT lists)
    foreach(list_file ${lists})
        get_filename_component(dir ${list_file} DIRECTORY)
        if(dir MATCHES "(^|/)Tests(/|$)" OR dir STREQUAL "Runtime/Testing")
            continue()
        endif()
        add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
    endforeach()
endfunction()
