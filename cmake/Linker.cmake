# Links with mold when Tools/install-deps.sh could install it, else with lld, else with the
# compiler's default linker. Linking the engine library and every test executable is a large
# share of an incremental build.
include(CheckCXXSourceCompiles)
foreach(_linker mold lld)
    find_program(_linker_program NAMES ${_linker} ld.${_linker})
    if(_linker_program)
        set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${_linker})
        check_cxx_source_compiles("int main() { return 0; }" OXLEN_LINKER_${_linker})
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(OXLEN_LINKER_${_linker})
            add_link_options(-fuse-ld=${_linker})
            unset(_linker_program CACHE)
            break()
        endif()
    endif()
    unset(_linker_program CACHE)
endforeach()
