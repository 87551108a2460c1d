#pragma once
// MonoScript: the asset that stands for one managed script class, named by assembly, namespace and
// class name, with the class's execution order and a hash of its serialized properties. Script
// components and scripted objects refer to it; once awoken with the game's assemblies loaded it
// holds the class's shared script cache, and GetClass and GetScriptType answer from that cache.
// It keeps nothing of its text-asset base's payload.
//
// Awoken on the loading thread (AwakeFromLoadThreaded) or on the main thread; everything else runs
// on the main thread.
#include <cstdint>
#include <memory>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

class MonoScript final : public TextAsset
{
    OXLEN_DECLARE_OBJECT(MonoScript, TextAsset)
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);

    // "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName", "m_Namespace", "m_AssemblyName" after
    // the named object's fields; the text is not stored.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
    // Its data holds no object references.
    static const ConstVariantRef* RegisterAttributes(size_t& count);

    // Nothing when the mode says the loading thread awoke the asset already.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    // Drops this asset's hold on the cache; other holders keep it alive.
    void MainThreadCleanup() override;

    // A script has no text.
    void SetText(const core::string&) override {}
    ScriptingArrayPtr GetBytes() const override { return nullptr; }
    ScriptingArrayPtr GetPreviewBytes(size_t) const override { return nullptr; }

    // With assemblies loaded: looks its class up by its names and rebuilds with it (a class that is
    // gone leaves no cache). Without: nothing, the cache stays as it is.
    void RebuildFromAwake();
    // Release, then Renew with a class that is not null.
    void Rebuild(ScriptingClassPtr scriptClass);
    void Release();
    // Takes the class's shared cache, this asset's non-zero execution order overriding the cache's.
    void Renew(ScriptingClassPtr scriptClass);

    // Null without a cache.
    ScriptingClassPtr GetClass() const;
    // kMonoScriptUnresolved without a cache.
    MonoScriptType GetScriptType() const;
    const std::shared_ptr<MonoScriptCache>& GetScriptCache() const { return m_ScriptCache; }

    // "Outer/Inner" for a nested class.
    virtual const core::string& GetScriptClassName() const { return m_ClassName; }
    // "Namespace.ClassName", or the class name in the global namespace.
    core::string GetScriptFullClassName() const;
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }

    // Sets the three names and clears the properties hash.
    void Initialize(core::string_ref className, core::string_ref nameSpace, core::string_ref assemblyName);
    // The names of the class as the registry keys them.
    void Initialize(ScriptingClassPtr scriptClass);

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(const Hash128& hash) { m_PropertiesHash = hash; }

    // Set for assets the registry made for a class that had none; such assets are not kept by its
    // garbage collection.
    bool IsCreatedAtRunTime() const { return m_CreatedAtRunTime; }
    void SetCreatedAtRunTime(bool created) { m_CreatedAtRunTime = created; }

protected:
    ~MonoScript() override = default;

private:
    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    bool m_CreatedAtRunTime = false;
    std::shared_ptr<MonoScriptCache> m_ScriptCache;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};

// The class's name below its enclosing classes: each enclosing class's name and "/", outermost
// first, then its own.
void AppendNestedClassName(ScriptingClassPtr scriptClass, core::string& out);
// The namespace of the outermost enclosing class: nested classes have none of their own.
void GetClassNamespace(ScriptingClassPtr scriptClass, core::string& out);
// The registry's key of a class: the runtime's assembly name, the namespace, the nested name.
void GetScriptClassIdComponents(ScriptingClassPtr scriptClass, core::string& assemblyName, core::string& nameSpace,
                                core::string& className);
// "assembly:namespace:class"; the global namespace gives two colons in a row.
core::string BuildScriptClassId(ScriptingClassPtr scriptClass);
