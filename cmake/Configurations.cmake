# The build configurations (see README): Release, Check, Asan and Tsan.
set(_sanitize_ub "-fsanitize=undefined -fno-sanitize-recover=undefined")
set(_sanitize_address "-fsanitize=address")
set(_sanitize_thread "-fsanitize=thread")

set(CMAKE_C_FLAGS_RELEASE "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1 -DNDEBUG")

set(CMAKE_C_FLAGS_CHECK "-O1 -g -fno-omit-frame-pointer ${_sanitize_ub}")
set(CMAKE_CXX_FLAGS_CHECK "-O1 -g -fno-omit-frame-pointer ${_sanitize_ub}")
set(CMAKE_EXE_LINKER_FLAGS_CHECK "${_sanitize_ub}")
set(CMAKE_SHARED_LINKER_FLAGS_CHECK "${_sanitize_ub}")

set(CMAKE_C_FLAGS_ASAN "-O1 -g -fno-omit-frame-pointer ${_sanitize_address} -DOXLEN_ASAN=1")
set(CMAKE_CXX_FLAGS_ASAN "-O1 -g -fno-omit-frame-pointer ${_sanitize_address} -DOXLEN_ASAN=1")
set(CMAKE_EXE_LINKER_FLAGS_ASAN "${_sanitize_address}")
set(CMAKE_SHARED_LINKER_FLAGS_ASAN "${_sanitize_address}")

set(CMAKE_C_FLAGS_TSAN "-O1 -g -fno-omit-frame-pointer ${_sanitize_thread} -DOXLEN_TSAN=1")
set(CMAKE_CXX_FLAGS_TSAN "-O1 -g -fno-omit-frame-pointer ${_sanitize_thread} -DOXLEN_TSAN=1")
set(CMAKE_EXE_LINKER_FLAGS_TSAN "${_sanitize_thread}")
set(CMAKE_SHARED_LINKER_FLAGS_TSAN "${_sanitize_thread}")

mark_as_advanced(CMAKE_C_FLAGS_CHECK CMAKE_CXX_FLAGS_CHECK CMAKE_EXE_LINKER_FLAGS_CHECK
    CMAKE_SHARED_LINKER_FLAGS_CHECK CMAKE_C_FLAGS_ASAN CMAKE_CXX_FLAGS_ASAN
    CMAKE_EXE_LINKER_FLAGS_ASAN CMAKE_SHARED_LINKER_FLAGS_ASAN CMAKE_C_FLAGS_TSAN
    CMAKE_CXX_FLAGS_TSAN CMAKE_EXE_LINKER_FLAGS_TSAN CMAKE_SHARED_LINKER_FLAGS_TSAN)

# Test sources are compiled with -Og and line tables only, engine code with the configuration's
# -O1 -g; the sanitizers, assertions and warnings stay on. Measured on the whole suite: -Og -g1
# costs a fifth more to compile than -O0 -g1 but runs the suite a third faster (the engine's
# templates that tests instantiate run in test code), and half as much as -O1 -g to compile.
set(_test_options "")
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    set(_test_options -Og -g1)
endif()
set(OXLEN_TEST_COMPILE_OPTIONS "${_test_options}" CACHE STRING "Compile options of test sources")
