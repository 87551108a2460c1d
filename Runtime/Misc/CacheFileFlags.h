#pragma once
// File flags on cache files. The device's file system turns the no-backup flags (1 and 8) into the
// host call-out `OxlenUpdateNoBackupFlag`; the local file system here ignores flags, so the cache
// applies that rule itself. Any thread.
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"

// The file system's SetFileFlags, then the host's backup flag when the mask or the flags name it.
bool SetCacheFileFlags(core::string_ref path, uint32_t mask, uint32_t flags);
