#pragma once
// Shared by the asset garbage collector's tests: an asset that refers to other objects through a
// serialized list, a scene component that does the same, an asset that hosts a managed instance and
// records when it is told it will be destroyed, a type a stand-in asset-bundle module names as its
// bundle type, a fixture that registers them, and a collection with its console lines captured.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Utilities/DynamicArray.h"

class GCTestAsset : public NamedObject
{
    OXLEN_DECLARE_OBJECT(GCTestAsset, NamedObject)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    GCTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    dynamic_array<PPtr<Object>> m_References{kMemTempAlloc};
};

class GCTestHolder : public Oxlen::Component
{
    OXLEN_DECLARE_OBJECT(GCTestHolder, Oxlen::Component)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    GCTestHolder(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}

    PPtr<Object> m_Reference;
};

class GCTestBundle : public NamedObject
{
    OXLEN_DECLARE_OBJECT(GCTestBundle, NamedObject)
public:
    GCTestBundle(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// Records, at its WillBeDestroyed, its host's id and how many of the watched ids were still alive.
class GCTestManagedRef final : public SerializableManagedRef
{
public:
    bool IsNull(Object*) const override { return true; }
    bool IsNotNull(const Object*) const override { return false; }
    ScriptingObjectPtr GetInstance(Object*) const override { return ScriptingObjectPtr(); }
    void SetInstance(Object*, ScriptingObjectPtr) override {}
    core::string FormatScriptTypeError() override { return core::string(); }
    bool WillBeDestroyed(Object* host) override;

    struct Call
    {
        int32_t host;
        size_t aliveWatched;
    };
    static inline std::vector<Call> calls;
    static inline std::vector<int32_t> watched;
};

class GCTestHostAsset : public NamedObject, public IManagedObjectHost
{
    OXLEN_DECLARE_OBJECT(GCTestHostAsset, NamedObject)
public:
    GCTestHostAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);

    ScriptingObjectPtr GetManagedInstance() const override { return ScriptingObjectPtr(); }
    bool GeneratedTypeTreeIsCachable() const override { return true; }
    SerializableManagedRef* GetManagedReference() override { return &reference; }

    GCTestManagedRef reference;
};

bool IsAlive(int32_t instanceID);
// One collection; returns the console lines it printed.
std::vector<std::string> Collect(bool scanManagedReferences = false, bool keepNonPersistentObjects = false);
void RegisterAssetGarbageCollectorTestClasses();

class AssetGarbageCollectorTest : public CoreClassesTest
{
protected:
    void SetUp() override;
    void RegisterTestClasses() override { RegisterAssetGarbageCollectorTestClasses(); }
};
