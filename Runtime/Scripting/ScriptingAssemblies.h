#pragma once
// The game's managed assemblies in load order, with one kind per name, as the build lists them in
// "ScriptingAssemblies.json" of the data folder: {"names": ["OxlenEngine.dll", ...], "types": [2,
// ...]}. Kind 16 is a user assembly (the game's own code); the others are engine and system
// assemblies. Read once at start-up, before the managed-code manager is loaded. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ScriptingAssemblies
{
    static constexpr int kUserAssembly = 16;
    // The kind of an index outside the list.
    static constexpr int kNoAssembly = 32;

    ScriptingAssemblies() : names(kMemDefault), types(kMemDefault) {}

    dynamic_array<core::string> names;
    dynamic_array<int> types;
};

// The process-wide list (built on first use, destroyed by the static clean-up).
ScriptingAssemblies& GetScriptingAssemblies();

// Reads the document: an object whose "names" is an array of strings and "types" an array of
// integers of the same length; other members are skipped. False, with an error naming the fault and
// its byte offset, for anything else; `out` is then left as it was.
bool ParseScriptingAssemblies(const char* text, size_t length, ScriptingAssemblies& out);
// "ScriptingAssemblies.json" of the folder into the scripting manager's list. False (logged) when
// the file cannot be read or parsed; the list is then left as it was.
bool LoadScriptingAssemblies(const core::string& dataFolder);
