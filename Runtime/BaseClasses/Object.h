#pragma once
// Object: the base of every engine object (scenes' game objects and components, assets, managers).
// A live object is known by its instance id: the registry maps ids to objects and keeps, per
// runtime type index, the set of objects of that exact type, both guarded by the object lock
// (ObjectLock.h). Objects are created through the type registry (Produce) and destroyed in two
// steps (ObjectDestruction.h): unregistration and MainThreadCleanup on the main thread, then the
// destructor, which may run on another thread, so destructors free only what any thread may free.
//
// The flags word caches the object's runtime type index, so type tests on objects need no virtual
// call.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class GrowableBuffer;
struct EventEntry;
struct TypeRegistrationDesc;
template <typename T, size_t Align>
class dynamic_array;

// The transfer visitors of serialization; every serializable class overrides the five
// VirtualRedirectTransfer operations with its own Transfer.
class GenerateTypeTreeTransfer;
class RemapPPtrTransfer;
class SafeBinaryRead;
class StreamedBinaryRead;
class StreamedBinaryWrite;

class Object
{
public:
    // Seven bits; the engine names only the one it tests.
    enum HideFlags : uint32_t
    {
        // Marks an editor-only object.
        kDontSaveInEditor = 4,
    };

    typedef void (*EventCallback)(void* userData, void* sender, int event);

    // The cached type index of an object whose class has no runtime type index.
    static constexpr uint32_t kUnassignedCachedTypeIndex = 0x7FF;

    // The registry: instance id -> object, and one set of objects per runtime type index.
    class IDToPointerMap;
    class TypeToObjectSet;
    static IDToPointerMap* ms_IDToPointer;
    static TypeToObjectSet* ms_TypeToObjectSet;

    Object(MemLabelId label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Creates an object of `type` and registers it as `mode` says, with `instanceID` or, for 0, a
    // new run-time id. Null for a null or abstract type, for a type not derived from `castTo`
    // (nothing is produced then), and when the id is taken.
    static Object* Produce(const Oxlen::Type* castTo, const Oxlen::Type* type, int32_t instanceID, MemLabelId label,
                           ObjectCreationMode mode);

    // Give the object a new run-time id and register it; false (with an error) when not registered.
    static bool AllocateAndAssignInstanceID(Object* object);
    // The caller holds the object lock for writing.
    static bool AllocateAndAssignInstanceIDNoLock(Object* object);
    // Register an object whose id is set. An id that is registered already is an error: the
    // object is then not registered at all.
    static bool RegisterInstanceID(Object* object);
    static bool RegisterInstanceIDNoLock(Object* object);
    static void CalculateCachedTypeIndex(Object* object);

    // The registered object of the id, or null; takes the object lock for reading.
    static Object* IDToPointer(int32_t instanceID);
    // Replaces every id of a registered object by 0.
    static void CheckInstanceIDsLoaded(int32_t* instanceIDs, int count);

    // Objects of the type and of every type derived from it; `sorted` orders them by instance id.
    static void FindObjectsOfType(const Oxlen::Type* type, dynamic_array<Object*, 0>& result, bool sorted);
    static void FindInstanceIDsOfType(const Oxlen::Type* type, dynamic_array<int32_t, 0>& result, bool sorted);
    static void FindPersistentInstanceIDsOfType(const Oxlen::Type* type, dynamic_array<int32_t, 0>& result,
                                                bool sorted);
    // A null-terminated list of types; each object is listed once, unsorted.
    static void FindInstanceIDsOfTypes(dynamic_array<int32_t, 0>& result, const Oxlen::Type* first, ...);

    static size_t GetOffsetOfInstanceIdMember();

    // The registry exists between these two (the base-object start-up record runs them).
    static void StaticInitialize();
    static void StaticDestroy();

    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual bool IsAScriptedObject() const { return false; }
    virtual const Oxlen::Type* GetTypeVirtualInternal() const { return TypeOf<Object>(); }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual void SetHideFlags(HideFlags flags);
    // The bytes recorded for the object's own allocation root; 0 without one.
    virtual int64_t GetRuntimeMemorySize() const;
    // Bytes of metadata written; Object has none.
    virtual size_t GetMetaData(GrowableBuffer&) { return 0; }
    virtual void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    // Object has no serialized fields. A class with fields declares its own Transfer and these
    // operations with OXLEN_DECLARE_OBJECT_SERIALIZE.
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    virtual void VirtualRedirectTransfer(GenerateTypeTreeTransfer&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    const Oxlen::Type* GetType() const { return GetTypeVirtualInternal(); }
    // The cached runtime type index; kUnassignedCachedTypeIndex before registration.
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> kTypeIndexShift; }
    bool IsDerivedFrom(const Oxlen::Type* type) const
    {
        return RTTI::IsDerivedFromTypeIndex(GetRuntimeTypeIndex(), *type);
    }
    template <typename T>
    bool IsDerivedFrom() const
    {
        return IsDerivedFrom(TypeOf<T>());
    }

    HideFlags GetHideFlags() const { return HideFlags((m_Flags >> kHideFlagsShift) & kHideFlagsMask); }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    // Tells the memory profiler, then sets the bit (the persistent manager calls this).
    void SetIsPersistent(bool persistent);

    const MemLabelId& GetMemoryLabel() const { return m_Label; }
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject.Resolve(); }

    // Events run on the main thread only; the newest added runs first.
    void AddEvent(EventCallback callback, void* userData);
    void RemoveEvent(EventCallback callback, void* userData);
    bool HasEvent(EventCallback callback, void* userData) const;
    void InvokeEvent(int event);

protected:
    // Destruction goes through delete_object_internal: the label frees the memory.
    virtual ~Object() = default;

private:
    friend void delete_object_internal_step1(Object* object);
    friend void delete_object_internal_step2(Object* object);

    // Under the object lock for writing. Erasing is false for an object that was not registered.
    static bool InsertIntoRegistry(Object* object);
    static bool EraseFromRegistry(Object* object);

    static constexpr uint32_t kLabelIdentifierMask = 0xFFF;
    static constexpr uint32_t kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7F;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kTypeIndexShift = 21;

    int32_t m_InstanceID;
    uint32_t m_Flags;
    EventEntry* m_EventList;
    MemLabelId m_Label;
    ScriptingGCHandle m_CachedScriptingObject;
};

// Declares a class derived from Object; the class's source file defines its registration with
// OXLEN_IMPLEMENT_OBJECT (RegisterOxlenClass.h). An abstract class is never produced.
#define OXLEN_DECLARE_OBJECT(ClassName, BaseName) OXLEN_DECLARE_OBJECT_INTERNAL(ClassName, BaseName, false)
#define OXLEN_DECLARE_ABSTRACT_OBJECT(ClassName, BaseName) OXLEN_DECLARE_OBJECT_INTERNAL(ClassName, BaseName, true)
#define OXLEN_DECLARE_OBJECT_INTERNAL(ClassName, BaseName, abstract)                                                   \
public:                                                                                                                \
    typedef BaseName Super;                                                                                            \
    static constexpr bool kIsAbstractType = abstract;                                                                  \
    static TypeRegistrationDesc s_TypeRegistrationDesc;                                                                \
    const Oxlen::Type* GetTypeVirtualInternal() const override                                                         \
    {                                                                                                                  \
        return TypeOf<ClassName>();                                                                                    \
    }

// Declares the class's Transfer, the one description of its serialized fields in order, and the
// VirtualRedirectTransfer operations that run it; OXLEN_IMPLEMENT_OBJECT_SERIALIZE
// (Runtime/Serialize/TransferObject.h) defines them in the class's source file.
#define OXLEN_DECLARE_OBJECT_SERIALIZE()                                                                               \
public:                                                                                                                \
    template <class TransferFunction>                                                                                  \
    void Transfer(TransferFunction& transfer);                                                                         \
    using Super::VirtualRedirectTransfer;                                                                              \
    void VirtualRedirectTransfer(StreamedBinaryWrite& transfer) override;                                              \
    void VirtualRedirectTransfer(StreamedBinaryRead& transfer) override;                                               \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;                                                \
    void VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer) override;                                         \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;

inline bool IsEditorOnlyObject(const Object& object)
{
    return (object.GetHideFlags() & Object::kDontSaveInEditor) != 0;
}
