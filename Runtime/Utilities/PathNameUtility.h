#pragma once
// Pure string functions over engine paths: joining, taking apart, extensions, resolving "." and
// "..", stripping drive, share and device prefixes, prefix tests and file-name checks. Engine paths
// use "/" as their only separator; where a function says so it also accepts a backslash and turns
// it into "/". None touches the file system. Functions returning views point into their input and
// allocate nothing; those returning strings label them kMemTempAlloc.
#include <cstddef>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"

// The separators that end a path component on this platform.
extern const char kDeleteLastPathNameComponentPlatformSeparators[];

// Directory and name joined with exactly one separator at the seam: only one separator is removed
// there ("a/" and "//b" give "a//b"); an empty side gives the other.
core::string AppendPathName(core::string_ref directory, core::string_ref name);
void AppendPathNameImpl(core::string_ref directory, core::string_ref name, char separator, core::string& out);

// The path without its last component and the separators before it: "/a/b//c//" gives "/a/b",
// "/a/" gives "/", a bare name, "/" and "" give "".
core::string_ref DeleteLastPathNameComponent(core::string_ref path);
core::string_ref PlatformDeleteLastPathNameComponent(core::string_ref path);
core::string_ref DeleteLastPathNameComponentWithAnySlash(core::string_ref path);
// DeleteLastPathNameComponent applied n times.
core::string_ref DeleteLastPathNameComponents(core::string_ref path, size_t n);
// The text after the last "/": the whole path when there is none, empty when it ends with "/".
core::string_ref GetLastPathNameComponent(core::string_ref path);
// The text after the first "/", empty when there is none.
core::string_ref DeleteFirstPathNameComponent(core::string_ref path);
// The text after the last "." of the last component, empty when that component has none.
core::string_ref GetPathNameExtension(core::string_ref path);
// The path before its last ".", unchanged when the last component has no ".".
core::string_ref DeletePathNameExtension(core::string_ref path);
// Without one leading "/", when the path has at least two characters and does not start with "//".
core::string_ref StandardizePathName(core::string_ref path);

// Append every non-empty run between separators.
void FindSeparatedPathComponents(const char* text, size_t length, char separator, dynamic_array<core::string>& out);
void FindSeparatedPathComponentRefs(const char* text, size_t length, char separator,
                                    dynamic_array<core::string_ref>& out);

// True when one of the "/"-separated components equals `component`, ignoring ASCII case.
bool HasPathComponent(core::string_ref path, core::string_ref component);
// True when the path, joined to a folder, names something inside it: it is not absolute and has no
// ".." component (a backslash counts as a separator).
bool StaysInsideFolder(core::string_ref path);
// True when `prefix` names the path itself or a directory above it, ignoring ASCII case and one
// trailing "/" on either side; a backslash in the prefix matches a "/" in the path. An empty or
// "/" prefix matches every path.
bool StartsWithPath(core::string_ref path, core::string_ref prefix);
// The path without `prefix` and the "/" characters that follow it. With absolutePrefix the path must
// start with the prefix, otherwise it is returned untouched; without, everything up to and
// including the prefix's first occurrence is dropped (and only the leading "/" when it does not
// occur).
core::string_ref SkipPathPrefix(core::string_ref path, core::string_ref prefix, bool absolutePrefix,
                                core::ComparisonType comparison);

// Every backslash becomes "/".
void ConvertSeparatorsToOxlen(core::string& path);
void ConvertSeparatorsToOxlen(char* path);
// Engine and platform separators are the same here.
inline void ConvertSeparatorsToPlatform(core::string&) {}

// Without a drive ("X:"), share ("//server/share"), device ("//./X") or extended-length ("//?/")
// prefix, backslashes read as "/": "X:\foo" and "\\server\share\foo" both give "/foo".
core::string RemoveMountpoint(core::string_ref path);

// Resolves "." and ".." components and runs of separators, backslashes read as "/". A path with
// nothing to resolve keeps its leading and trailing "/". A ".." with no component before it is
// dropped when removeLeadingParent is set (and so is the leading "/" of a path that needed
// resolving), kept otherwise.
core::string FlattenRelativePath(core::string_ref path, bool removeLeadingParent);
void FlattenRelativePathInPlace(core::string& path, bool removeLeadingParent);
core::string FlattenRelativePathAndRemoveMountpoint(core::string_ref path, bool removeLeadingParent);

// The index just after the n-th "/" from `start` on; just after the last one found when there are
// fewer, `start` when there is none.
size_t FindStartOfNextNthPathElement(core::string_ref path, size_t start, size_t n);

// False for NUL and the nine characters a file name may not hold: / ? < > \ : * | "
bool IsValidFileNameSymbol(char c);
// 0 for a valid name; 1 for a separator, a leading ".", a reserved device name (con.txt, com1.log)
// or a trailing blank or "."; 2 for a leading blank or a forbidden character.
int CheckValidFileNameDetail(core::string_ref name);
bool CheckValidFileName(core::string_ref name);
// Leading blanks removed, then a leading ".", a trailing blank or "." and every forbidden character
// replaced by "_"; empty when the result is still invalid.
core::string MakeFileNameValid(core::string_ref name);

// The path moved from under oldDirectory to under newDirectory (all three read with "/" for
// backslashes), or the path unchanged when it does not lie under oldDirectory.
core::string ReplaceDirectoryInPath(core::string_ref path, core::string_ref oldDirectory,
                                    core::string_ref newDirectory);
