#pragma once
// The application's folders as the host reports them through its folder call-outs. Until the host
// interface exists this is their stand-in: the host stores the folders once, before the runtime
// starts, and the engine asks for them by the call-outs' names. Not locked: they are stored before
// any engine thread runs and only read afterwards.

// Each folder at most this long; a longer one would not fit the file system's paths.
constexpr unsigned kMaxHostFolderLength = 1023;

// The folder that contains "Data", the library folder (application data and caches of the engine),
// the caches folder and the documents folder (the persistent data path). Null stands for none. All
// or nothing: false, storing nothing, when a folder is too long.
bool SetHostFolders(const char* dataBundle, const char* library, const char* caches, const char* documents);

// Empty until stored.
const char* OxlenDataBundleDir();
const char* OxlenLibraryDir();
const char* OxlenCachesDir();
const char* OxlenDocumentsDir();
