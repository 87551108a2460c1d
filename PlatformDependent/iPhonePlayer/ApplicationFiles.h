#pragma once
// The files the running application is made of: its executable and the libraries the dynamic
// loader has loaded. Any thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

// The main bundle's executable path.
core::string GetApplicationExecutablePath();
// -1 when the size cannot be read.
int64_t GetApplicationExecutableFileSize();
// Every loaded image in the loader's order, the executable left out.
dynamic_array<core::string> GetLoadedDylibs();
// The sum of those images' file sizes; an image whose size cannot be read adds nothing.
uint64_t GetLoadedDylibFileSize();
