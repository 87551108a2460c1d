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
endfunction()

# oxlen_test(<Label> SOURCES <files...> [DEPS <targets...>])
# Creates the test executable Tests.<Label>, registered with CTest under the label <Label>.
function(oxlen_test label)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target Tests.${label})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE oxlen oxlen_testing GTest::gtest GTest::gmock ${ARG_DEPS})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${label} TIMEOUT 120)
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
