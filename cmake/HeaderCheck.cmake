# The header check: every engine and tool header compiled on its own, twice in a row (its guard),
# without the precompiled headers that engine sources get, so that each includes what it uses and
# compiles wherever it is included first. Not part of the default build: ./test.sh builds the
# target check-headers before it runs the tests. Only parsing matters, so nothing is optimised.
function(oxlen_add_header_check)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
        ${CMAKE_SOURCE_DIR}/Runtime/*.h
        ${CMAKE_SOURCE_DIR}/Modules/*.h
        ${CMAKE_SOURCE_DIR}/External/*.h
        ${CMAKE_SOURCE_DIR}/PlatformDependent/*.h
        ${CMAKE_SOURCE_DIR}/Tools/*.h)
    list(FILTER headers EXCLUDE REGEX "(^|/)Tests/|^Runtime/Testing/")
    set(sources "")
    foreach(header ${headers})
        string(MAKE_C_IDENTIFIER ${header} name)
        set(source ${CMAKE_BINARY_DIR}/HeaderCheck/${name}.cpp)
        set(content "#include \"${header}\"\n#include \"${header}\"\n")
        set(existing "")
        if(EXISTS ${source})
            file(READ ${source} existing)
        endif()
        # Rewriting an unchanged source would recompile it at every configure.
        if(NOT existing STREQUAL content)
            file(WRITE ${source} "${content}")
        endif()
        list(APPEND sources ${source})
    endforeach()
    add_library(check-headers OBJECT EXCLUDE_FROM_ALL ${sources})
    target_compile_options(check-headers PRIVATE -O0 -g0)
endfunction()
