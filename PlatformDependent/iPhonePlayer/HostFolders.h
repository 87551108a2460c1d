#pragma once
// The application's folders a host answers through its folder call-outs (OxlenDataBundleDir,
// OxlenLibraryDir, OxlenCachesDir, OxlenDocumentsDir): a host that knows its folders before the
// library starts stores them here, which installs bodies that answer them. Not locked: they are
// stored before any engine thread runs and only read afterwards.

// Each folder at most this long; a longer one would not fit the file system's paths.
constexpr unsigned kMaxHostFolderLength = 1023;

// The folder that contains "Data", the library folder (application data and caches of the engine),
// the caches folder and the documents folder (the persistent data path). Null stands for none, which
// the call-outs answer as "". All or nothing: false, storing and installing nothing, when a folder
// is too long.
bool SetHostFolders(const char* dataBundle, const char* library, const char* caches, const char* documents);
