# The generated scripting-class registry: Runtime/Scripting/Generated/GenerateManagedSurface.py
# writes the module class tables, the managed-object proxies with their typed callers and the
# stand-in runtime's neutral assemblies from ManagedSurface.txt into the build tree, at configure
# time, so that the lists of generated files are known to the folders that compile them. Editing
# the data file or the generator configures again; a count or reference that does not hold stops
# the configuration.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(OXLEN_GENERATED_DIR ${CMAKE_BINARY_DIR}/Generated)
set(_surface_dir ${CMAKE_SOURCE_DIR}/Runtime/Scripting/Generated)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${_surface_dir}/ManagedSurface.txt ${_surface_dir}/GenerateManagedSurface.py)
execute_process(
    COMMAND ${Python3_EXECUTABLE} ${_surface_dir}/GenerateManagedSurface.py
        ${_surface_dir}/ManagedSurface.txt ${OXLEN_GENERATED_DIR}
    RESULT_VARIABLE _surface_result
    ERROR_VARIABLE _surface_error)
if(NOT _surface_result EQUAL 0)
    message(FATAL_ERROR "The managed surface was not generated: ${_surface_error}")
endif()
include(${OXLEN_GENERATED_DIR}/ManagedSurfaceSources.cmake)

# Generated headers are included as the source tree's are ("Runtime/Scripting/..."), and their
# sources' positions read as if they were in the source tree.
include_directories(${OXLEN_GENERATED_DIR})
file(RELATIVE_PATH _generated_from_build ${CMAKE_BINARY_DIR} ${OXLEN_GENERATED_DIR})
add_compile_options(-ffile-prefix-map=${OXLEN_GENERATED_DIR}/=./ -ffile-prefix-map=${_generated_from_build}/=./)
