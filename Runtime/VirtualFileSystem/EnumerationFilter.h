#pragma once
// The name rules the handlers' enumerations share, and the filter of the handlers that keep no
// hidden entries (memory and archive files), which judge an entry by its kind and its name only.
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"

// Names starting with '.', "cvs" in any case, and names ending in '~'.
bool IsBlacklistedEntryName(core::string_ref name);
// Names ending in ".tmp" in any case.
bool IsTemporaryFileName(core::string_ref name);

// Whether the flags leave out an entry of the kind with the name (the last path component): skipped
// files or directories, blacklisted names, temporary files. The hidden-entry and size-only flags are
// not looked at.
bool IsSkippedByKindAndName(core::string_ref name, bool isDir, FileEnumerationFlag flags);

// Appends one result: the path cut to the entry's path buffer, neither a link nor hidden.
void AppendEnumeratedEntry(dynamic_block_array<FileEntryInfo, 32>& out, core::string_ref path, bool isDir,
                           const DateTime& lastModified);
