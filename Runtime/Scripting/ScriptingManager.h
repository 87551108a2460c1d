#pragma once
// ScriptingManager: what the engine knows of the managed side as a whole. The base of the
// managed-code manager (MonoManager, manager-context slot 5), it holds the common managed classes,
// the two-way association between native engine types and the managed classes that wrap them, the
// registry of script caches (weak references only), the runtime script registry, the runtime images of the game's
// assemblies and the stored hashes per script and per native type that the build wrote. Main thread; the managed-code
// manager rebuilds everything on wake-up.
#include <memory>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/VectorMap.h"

class MonoScriptCache;
struct ScriptingAssemblies;

// Not a registered class of its own: the managed-code manager registers as a GlobalGameManager.
class ScriptingManager : public GlobalGameManager
{
public:
    template <typename K, typename V>
    using Map = vector_map<K, V, std::less<K>, stl_allocator<std::pair<K, V>, kMemManagerId>>;
    typedef Map<Hash128, Hash128> ScriptHashes;
    typedef Map<const Oxlen::Type*, Hash128> TypeHashes;

    // Installs the manager in its context slot.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);

    virtual bool IsTrustedToken(const core::string&) { return false; }

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }

    // Both associations from the common classes and the native types (the common classes are
    // filled first).
    void RebuildNativeTypeToScriptingClass();
    // The managed class of the type or of its nearest ancestor that has one; null without.
    ScriptingClassPtr ClassForNativeType(const Oxlen::Type* type) const;
    // Null for a class that wraps no native type.
    const Oxlen::Type* NativeTypeForScriptingClass(ScriptingClassPtr klass) const;
    // No constructor runs; null for a null class.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);

    // Empty when the key is not registered.
    std::weak_ptr<MonoScriptCache> GetMonoScriptCache(long key) const;
    // Under the cache's own key, unless a live cache holds it.
    void RegisterScriptCache(std::shared_ptr<MonoScriptCache>& cache);
    void NotifyScriptCacheRelease(long key);

    int GetAssemblyCount() const;
    // Empty when the index is outside the images or its image is null.
    core::string GetAssemblyName(int index) const;
    // 32 for an index outside the kinds.
    int GetAssemblyType(int index) const;
    // Null outside the images.
    ScriptingImagePtr GetImage(int index) const;
    static void SetScriptingAssemblies(const ScriptingAssemblies& assemblies);

    // The zero hash when none is stored.
    Hash128 GetHashOfScript(const Hash128& key) const;
    Hash128 GetHashOfType(const Oxlen::Type* type) const;
    ScriptHashes& GetScriptHashes() { return m_ScriptHashes; }
    TypeHashes& GetTypeHashes() { return m_TypeHashes; }

    // The runtime script registry; its list is the manager's stored "m_Scripts".
    MonoScriptManager& GetMonoScriptManager() { return m_MonoScriptManager; }

protected:
    // Leaves the context slot empty when it still holds this manager.
    ~ScriptingManager() override;

    dynamic_array<ScriptingImagePtr>& GetImages() { return m_Images; }

private:
    CommonScriptingClasses m_CommonClasses = {};
    dynamic_array<ScriptingClassPtr> m_ClassOfNativeType;
    core::hash_map<long, std::weak_ptr<MonoScriptCache>> m_ScriptCaches;
    Map<ScriptingClassPtr, const Oxlen::Type*> m_NativeTypeOfClass;
    dynamic_array<ScriptingImagePtr> m_Images;
    ScriptHashes m_ScriptHashes;
    TypeHashes m_TypeHashes;
    MonoScriptManager m_MonoScriptManager;
};

// Manager-context slot 5; null while it is empty.
ScriptingManager* GetScriptingManager();

// The class of the class name in "OxlenEngine.<module>Module.dll", under the engine's namespaces in
// their fixed order; null when none has it.
ScriptingClassPtr FindScriptingClassForClassName(const char* className, const char* moduleName);
// That class when it derives from the base class (interfaces counted); null otherwise.
ScriptingClassPtr FindScriptingClassForNativeType(const Oxlen::Type* type, ScriptingClassPtr baseClass);
// 0 for a null array.
uint32_t GetScriptingArraySize(ScriptingArrayPtr array);
// Boxed as System.Int32 or System.UInt32.
ScriptingObjectPtr CreateBoxedObjectFromPrimitive(int value);
ScriptingObjectPtr CreateBoxedObjectFromPrimitive(unsigned int value);
