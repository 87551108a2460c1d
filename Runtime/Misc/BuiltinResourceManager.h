#pragma once
// BuiltinResourceManager: the table of the engine's built-in resources (shaders, primitive meshes,
// the default font, the immediate-mode GUI skin, built-in script classes): fixed names mapped to
// fixed objects of the built-in resources file. Filling the table assigns the objects their
// instance ids without reading anything; an object is read when first asked for. One manager,
// made at engine start and destroyed at shutdown. Main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;
class ScriptingExceptionPtr;
namespace Oxlen
{
class Type;
}

class BuiltinResourceManager
{
public:
    // One object of the built-in resources file, by the registered name of its engine type.
    struct ResourceRow
    {
        long long fileID;
        const char* name;
        const char* typeName;
    };

    struct Resource
    {
        const char* name;
        const Oxlen::Type* type;
        int32_t instanceID;
    };

    BuiltinResourceManager();

    static void StaticInitialize(void* userData);
    static void StaticDestroy(void* userData);

    // Fills the table from the engine's rows; at the engine's graphics start.
    void InitializeAllResources();
    // Fills the table from the rows (replacing what it held); rows of types this build does not
    // register are left out.
    void InitializeResources(const ResourceRow* rows, size_t count);
    // Destroys every loaded object of the table and empties it; when the engine's graphics stop.
    void DestroyAllResources();

    // The object of exactly that name and type, read when needed; null, with an error logged, when
    // there is none or it is not of the type. Before the table is filled, names other than the two
    // asked for that early are null without a message.
    Object* GetResource(const Oxlen::Type* type, core::string_ref name);
    // The instance id of the row of exactly that name and type (not a derived type); 0 for none.
    int32_t GetResourceInstanceID(const Oxlen::Type* type, core::string_ref name) const;
    // For scripts: the wrapper of the resource of the managed class, when the wrapper is of that
    // class. An empty path sets the exception.
    ScriptingObjectPtr GetScriptingBuiltinResource(ScriptingSystemTypeObjectPtr type, core::string_ref path,
                                                   ScriptingExceptionPtr* exception);

    bool IsInitialized() const { return m_Initialized; }
    const dynamic_array<Resource>& GetResources() const { return m_Resources; }

    static const char* const kResourcesPath;

private:
    dynamic_array<Resource> m_Resources;
    core::string m_ResourcePath;
    bool m_Initialized = false;
};

// Null before engine start and after shutdown.
BuiltinResourceManager* GetBuiltinResourceManagerPtr();
BuiltinResourceManager& GetBuiltinResourceManager();
