#pragma once
// File flags on cache files, and the stand-in of the host's backup call-out. The device's file
// system turns the no-backup flags (1 and 8) into the host call-out `OxlenUpdateNoBackupFlag`; the
// local file system here ignores flags, so the cache applies that rule itself and the stand-in
// records what the host was told. Any thread.
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"

// Excludes (set != 0) or readmits (0) a file in device backups; positive on success. The stand-in
// of the host call-out of the same name and signature, which replaces it once the call-outs exist.
int OxlenUpdateNoBackupFlag(const char* path, int set);
// What the stand-in last recorded for the path: 1 excluded, 0 readmitted, -1 never told.
int RecordedNoBackupFlag(const char* path);
// Forgets every recorded flag.
void ClearRecordedNoBackupFlags();

// The file system's SetFileFlags, then the host's backup flag when the mask or the flags name it.
bool SetCacheFileFlags(core::string_ref path, uint32_t mask, uint32_t flags);
