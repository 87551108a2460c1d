// Feeds arbitrary bytes to the reader of "ScriptingAssemblies.json". An accepted document must hold
// one kind per name; a refused one must leave the list it was read into as it was.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingAssemblies assemblies;
    assemblies.names.push_back(core::string("Before.dll"));
    assemblies.types.push_back(7);
    if (ParseScriptingAssemblies(reinterpret_cast<const char*>(data), size, assemblies))
    {
        fuzzing::Check(assemblies.names.size() == assemblies.types.size());
    }
    else
    {
        fuzzing::Check(assemblies.names.size() == 1 && assemblies.names[0] == "Before.dll");
        fuzzing::Check(assemblies.types.size() == 1 && assemblies.types[0] == 7);
    }
    return 0;
}
