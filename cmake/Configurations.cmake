# Three build configurations (see README): Release, Check and Asan.
set(_sanitize_ub "-fsanitize=undefined -fno-sanitize-recover=undefined")
set(_sanitize_address "-fsanitize=address")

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

mark_as_advanced(CMAKE_C_FLAGS_CHECK CMAKE_CXX_FLAGS_CHECK CMAKE_EXE_LINKER_FLAGS_CHECK
    CMAKE_SHARED_LINKER_FLAGS_CHECK CMAKE_C_FLAGS_ASAN CMAKE_CXX_FLAGS_ASAN
    CMAKE_EXE_LINKER_FLAGS_ASAN CMAKE_SHARED_LINKER_FLAGS_ASAN)
