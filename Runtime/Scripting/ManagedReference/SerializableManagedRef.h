#pragma once
// SerializableManagedRef: the managed side of a managed-object host (an engine object whose data and
// behaviour come from an instance of a managed class): the script asset it runs, the shared class
// cache of that script's class, and the registry of the instances its reference fields point to.
// Where the instance itself lives, which script kinds are accepted and what is reported is decided
// by the concrete reference through the virtual operations. The host object is passed to every
// operation. Read and written on the thread that loads or saves the host; the class cache is shared
// between threads and locked by every reader for the time of its use.
#include <cstdint>
#include <memory>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ManagedReferencesRegistry;
class MonoScript;
class Object;

class SerializableManagedRef
{
public:
    SerializableManagedRef();
    SerializableManagedRef(const SerializableManagedRef&) = delete;
    SerializableManagedRef& operator=(const SerializableManagedRef&) = delete;

    virtual bool IsNull(Object* host) const = 0;
    virtual bool IsNotNull(const Object* host) const = 0;
    virtual ScriptingObjectPtr GetInstance(Object* host) const = 0;
    virtual void SetInstance(Object* host, ScriptingObjectPtr instance) = 0;
    // The script's full class name.
    virtual core::string GetDisplayName(Object* host);
    virtual bool WillBeDestroyed(Object* host);
    // Drops the instance and the class cache.
    virtual void ReleaseMonoInstance(Object* host);
    virtual void RebuildMonoInstanceFromScriptChange(Object* host, ScriptingClassPtr klass,
                                                     ScriptingObjectPtr instance);
    // Assigning the script already assigned: nothing by default.
    virtual void DoScriptRebuildWarning(Object* host);
    // Why the held class cannot be used.
    virtual core::string FormatScriptTypeError() = 0;
    virtual bool CanAssignScript(Object* host, MonoScript* script) const;
    virtual int GetTransferMask(Object* host);
    // Whether the runtime script of the class can run here; logs why not.
    virtual bool IsManagedClassCompatible(MonoScript* script, ScriptingClassPtr klass);
    virtual bool IsValidScriptType(Object* host, MonoScriptType type);
    // Clears the registry when the host's managed data is deflated.
    virtual void DeflatingObject(Object* host);
    virtual void SetScriptCache(std::shared_ptr<MonoScriptCache>& cache);

    void MainThreadCleanup(Object* host);
    // Destroys the registry.
    void ThreadedCleanup();

    std::weak_ptr<MonoScriptCache> GetScriptCache() const { return m_ScriptCache; }
    void ReleaseScriptCache();
    ScriptingClassPtr GetClass() const;
    // -1 without a cache.
    MonoScriptType GetScriptType() const;
    // 0 without a cache.
    int GetExecutionOrder() const;
    // The instance id of the script asset; 0 for none.
    int32_t GetScript() const { return m_Script; }

    // Assigning the script already assigned only calls DoScriptRebuildWarning; a script the host
    // refuses leaves it without script and class. A null instance makes one of the class.
    void SetScript(Object* host, MonoScript* script, ScriptingObjectPtr instance);
    void SetScript(Object* host, int32_t scriptInstanceID, ScriptingObjectPtr instance);
    // The class's runtime script when it has one, else the class alone. Null changes nothing.
    void SetClass(Object* host, ScriptingClassPtr klass, ScriptingObjectPtr instance);
    MonoScript* FindMonoScriptFromClass(ScriptingClassPtr klass);
    void SetupScriptingCache(Object* host, ScriptingClassPtr klass, MonoScript* script);
    // Releases the instance, takes the class cache and, for a valid kind, connects the given
    // instance or constructs a new one bound to the host.
    void RebuildMonoInstance(Object* host, ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);

    // "Namespace.Class" of the live script asset, else of the cached class; empty without either.
    core::string GetScriptFullClassName() const;
    core::string GetScriptClassName() const;
    // The script choice of another host, for cloning.
    void SetScriptingDataFrom(Object* host, const SerializableManagedRef& other);

    // An instance method of the class or its bases; null without instance.
    ScriptingMethodPtr FindMethod(Object* host, const char* name);
    // True when the method ran without exception (an exception is logged with the host).
    bool CallMethod(Object* host, ScriptingMethodPtr method);
    // Whether a parameterless method of the name was found (and called).
    bool CallMethod(Object* host, const char* name);
    bool GeneratedTypeTreeIsCachable(Object* host) const { return IsNotNull(host); }
    // Created with liveness tracking when absent and `create` is set.
    ManagedReferencesRegistry* GetManagedReferencesRegistry(bool create);

protected:
    ~SerializableManagedRef();

private:
    int32_t m_Script;
    std::shared_ptr<MonoScriptCache> m_ScriptCache;
    ManagedReferencesRegistry* m_Registry;
};
