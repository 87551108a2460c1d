#pragma once
// The managed-code manager: the global game manager (manager-context slot 5) that opens the game's
// managed assemblies when the settings are loaded, builds the common managed class tables and wires
// the managed side's start-up hooks. Main thread.
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingManager.h"

class MonoManager final : public ScriptingManager
{
    // Registered as a global game manager: its scripting base is no registered class of its own.
    OXLEN_DECLARE_OBJECT(MonoManager, GlobalGameManager)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    MonoManager(MemLabelId label, ObjectCreationMode mode);

    // Loads the assemblies, rebuilds the class tables and installs the script stack traces of log
    // messages.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // An assembly that cannot be opened keeps a null image and no names.
    void LoadAssemblies();
    void RebuildCommonScriptingClasses();

    // "mscorlib.dll" and "mscorlib" look in the core library. A class missing from the first listed
    // assembly is looked for in the engine assemblies after it.
    ScriptingClassPtr GetScriptingClass(const char* assembly, const char* nameSpace, const char* name) const;
    // -1 when no image is the given one.
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    // The index must be within the images.
    ScriptingImagePtr GetImageFromAssemblyIndex(int index) const { return GetImage(index); }

    // While true no managed call is made for a log message's stack trace.
    bool IsShuttingDown() const { return m_ShuttingDown; }

protected:
    ~MonoManager() override;

private:
    core::hash_map<core::string, int> m_AssemblyIndexByName;
    bool m_ShuttingDown = false;
};

MonoManager& GetMonoManager();
// Null while manager-context slot 5 is empty.
MonoManager* GetMonoManagerPtr();
