// The core module's script classes that the engine's internal calls serve, as tables: each class
// with its parent, each instance field with its type, laid out in table order, and the declared
// AttributeUsage of the core module's attributes. Types are named "Namespace.Name", found in the
// core module or the core library.
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kClass = kNatrunTypeAttributePublic;
constexpr uint32_t kSealed = kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed;
constexpr uint32_t kSerializable = kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable;

struct ClassRow
{
    const char* nameSpace;
    const char* name;
    const char* parent;
    uint32_t flags;
};

struct FieldRow
{
    const char* owner;
    const char* name;
    const char* type;
    uint32_t flags;
};

constexpr uint32_t kPublicField = kNatrunFieldAttributePublic;
constexpr uint32_t kPrivateField = kNatrunFieldAttributePrivate;
constexpr uint32_t kStaticField = kNatrunFieldAttributePrivate | kNatrunFieldAttributeStatic;

// A method with a stand-in body; parameter types up to four, null-terminated.
struct MethodRow
{
    const char* owner;
    const char* name;
    NatrunMethodBody body;
    uint32_t flags;
    const char* returnType;
    const char* parameters[4];
};

constexpr uint32_t kStaticMethod = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;

const ClassRow kClasses[] = {
    {"OxlenEngine", "Color", "System.ValueType", kSealed},
    {"OxlenEngine", "GradientColorKey", "System.ValueType", kSealed},
    {"OxlenEngine", "GradientAlphaKey", "System.ValueType", kSealed},
    {"OxlenEngine", "Gradient", "System.Object", kSealed},
    {"OxlenEngine", "Keyframe", "System.ValueType", kSealed},
    {"OxlenEngine", "AnimationCurve", "System.Object", kSealed},
    {"OxlenEngine", "YieldInstruction", "System.Object", kClass},
    {"OxlenEngine", "Coroutine", "OxlenEngine.YieldInstruction", kSealed},
    {"OxlenEngine", "WaitForSeconds", "OxlenEngine.YieldInstruction", kSealed},
    {"OxlenEngine", "TextAsset", "OxlenEngine.Object", kClass},
    {"OxlenEngine", "AsyncOperation", "OxlenEngine.YieldInstruction", kClass},
    {"OxlenEngine", "ResourceRequest", "OxlenEngine.AsyncOperation", kClass},
    {"OxlenEngine", "Application", "System.Object", kSealed},
    {"OxlenEngine", "CullingGroup", "System.Object", kClass},
    {"OxlenEngine", "Ping", "System.Object", kSealed},
    {"OxlenEngine.Networking.PlayerConnection", "PlayerConnection", "System.Object", kClass},
    {"OxlenEngine.SceneManagement", "Scene", "System.ValueType", kSealed},
    {"OxlenEngine.SceneManagement", "SceneManager", "System.Object", kClass},
    // Value types that serialized script fields hold, laid out as the engine stores them.
    {"OxlenEngine", "Vector2", "System.ValueType", kSealed},
    {"OxlenEngine", "Vector2Int", "System.ValueType", kSealed},
    {"OxlenEngine", "Vector3Int", "System.ValueType", kSealed},
    {"OxlenEngine", "Vector4", "System.ValueType", kSealed},
    {"OxlenEngine", "Quaternion", "System.ValueType", kSealed},
    {"OxlenEngine", "Rect", "System.ValueType", kSealed},
    {"OxlenEngine", "RectInt", "System.ValueType", kSealed},
    {"OxlenEngine", "Bounds", "System.ValueType", kSealed},
    {"OxlenEngine", "BoundsInt", "System.ValueType", kSealed},
    {"OxlenEngine", "Matrix4x4", "System.ValueType", kSealed},
    {"OxlenEngine", "Plane", "System.ValueType", kSealed},
    {"OxlenEngine", "Color32", "System.ValueType", kSealed},
    {"OxlenEngine", "LayerMask", "System.ValueType", kSealed},
    {"OxlenEngine", "PropertyName", "System.ValueType", kSealed},
    {"OxlenEngine", "Hash128", "System.ValueType", kSealed},
    {"OxlenEngine", "Texture", "OxlenEngine.Object", kClass},
    {"OxlenEngine", "Texture2D", "OxlenEngine.Texture", kSealed},
    {"OxlenEngine", "Cache", "System.ValueType", kSealed},
    {"OxlenEngine", "Caching", "System.Object", kSealed},
};

const FieldRow kFields[] = {
    {"OxlenEngine.Color", "r", "System.Single", kPublicField},
    {"OxlenEngine.Color", "g", "System.Single", kPublicField},
    {"OxlenEngine.Color", "b", "System.Single", kPublicField},
    {"OxlenEngine.Color", "a", "System.Single", kPublicField},
    {"OxlenEngine.GradientColorKey", "color", "OxlenEngine.Color", kPublicField},
    {"OxlenEngine.GradientColorKey", "time", "System.Single", kPublicField},
    {"OxlenEngine.GradientAlphaKey", "alpha", "System.Single", kPublicField},
    {"OxlenEngine.GradientAlphaKey", "time", "System.Single", kPublicField},
    {"OxlenEngine.Gradient", "m_Ptr", "System.IntPtr", kPrivateField},
    {"OxlenEngine.Keyframe", "m_Time", "System.Single", kPrivateField},
    {"OxlenEngine.Keyframe", "m_Value", "System.Single", kPrivateField},
    {"OxlenEngine.Keyframe", "m_InTangent", "System.Single", kPrivateField},
    {"OxlenEngine.Keyframe", "m_OutTangent", "System.Single", kPrivateField},
    {"OxlenEngine.Keyframe", "m_WeightedMode", "System.Int32", kPrivateField},
    {"OxlenEngine.Keyframe", "m_InWeight", "System.Single", kPrivateField},
    {"OxlenEngine.Keyframe", "m_OutWeight", "System.Single", kPrivateField},
    {"OxlenEngine.AnimationCurve", "m_Ptr", "System.IntPtr", kPrivateField},
    // Matrix4x4 holds its floats column by column.
    {"OxlenEngine.Vector2", "x", "System.Single", kPublicField},
    {"OxlenEngine.Vector2", "y", "System.Single", kPublicField},
    {"OxlenEngine.Vector2Int", "m_X", "System.Int32", kPrivateField},
    {"OxlenEngine.Vector2Int", "m_Y", "System.Int32", kPrivateField},
    {"OxlenEngine.Vector3Int", "m_X", "System.Int32", kPrivateField},
    {"OxlenEngine.Vector3Int", "m_Y", "System.Int32", kPrivateField},
    {"OxlenEngine.Vector3Int", "m_Z", "System.Int32", kPrivateField},
    {"OxlenEngine.Vector4", "x", "System.Single", kPublicField},
    {"OxlenEngine.Vector4", "y", "System.Single", kPublicField},
    {"OxlenEngine.Vector4", "z", "System.Single", kPublicField},
    {"OxlenEngine.Vector4", "w", "System.Single", kPublicField},
    {"OxlenEngine.Quaternion", "x", "System.Single", kPublicField},
    {"OxlenEngine.Quaternion", "y", "System.Single", kPublicField},
    {"OxlenEngine.Quaternion", "z", "System.Single", kPublicField},
    {"OxlenEngine.Quaternion", "w", "System.Single", kPublicField},
    {"OxlenEngine.Rect", "m_XMin", "System.Single", kPrivateField},
    {"OxlenEngine.Rect", "m_YMin", "System.Single", kPrivateField},
    {"OxlenEngine.Rect", "m_Width", "System.Single", kPrivateField},
    {"OxlenEngine.Rect", "m_Height", "System.Single", kPrivateField},
    {"OxlenEngine.RectInt", "m_XMin", "System.Int32", kPrivateField},
    {"OxlenEngine.RectInt", "m_YMin", "System.Int32", kPrivateField},
    {"OxlenEngine.RectInt", "m_Width", "System.Int32", kPrivateField},
    {"OxlenEngine.RectInt", "m_Height", "System.Int32", kPrivateField},
    {"OxlenEngine.Bounds", "m_Center", "OxlenEngine.Vector3", kPrivateField},
    {"OxlenEngine.Bounds", "m_Extents", "OxlenEngine.Vector3", kPrivateField},
    {"OxlenEngine.BoundsInt", "m_Position", "OxlenEngine.Vector3Int", kPrivateField},
    {"OxlenEngine.BoundsInt", "m_Size", "OxlenEngine.Vector3Int", kPrivateField},
    {"OxlenEngine.Matrix4x4", "m00", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m10", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m20", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m30", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m01", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m11", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m21", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m31", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m02", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m12", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m22", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m32", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m03", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m13", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m23", "System.Single", kPublicField},
    {"OxlenEngine.Matrix4x4", "m33", "System.Single", kPublicField},
    {"OxlenEngine.Plane", "m_Normal", "OxlenEngine.Vector3", kPrivateField},
    {"OxlenEngine.Plane", "m_Distance", "System.Single", kPrivateField},
    {"OxlenEngine.Color32", "r", "System.Byte", kPublicField},
    {"OxlenEngine.Color32", "g", "System.Byte", kPublicField},
    {"OxlenEngine.Color32", "b", "System.Byte", kPublicField},
    {"OxlenEngine.Color32", "a", "System.Byte", kPublicField},
    {"OxlenEngine.LayerMask", "m_Mask", "System.Int32", kPrivateField},
    {"OxlenEngine.PropertyName", "id", "System.Int32", kPrivateField},
    {"OxlenEngine.Hash128", "u64_0", "System.UInt64", kPrivateField},
    {"OxlenEngine.Hash128", "u64_1", "System.UInt64", kPrivateField},
    {"OxlenEngine.Cache", "m_Handle", "System.Int32", kPrivateField},
    {"OxlenEngine.Coroutine", "m_Ptr", "System.IntPtr", kPrivateField},
    // The engine reads the seconds as the first field, right after the object header.
    {"OxlenEngine.WaitForSeconds", "m_Seconds", "System.Single", kPrivateField},
    {"System.AttributeUsageAttribute", "m_inherited", "System.Boolean", kPrivateField},
    {"System.AttributeUsageAttribute", "m_allowMultiple", "System.Boolean", kPrivateField},
    {"OxlenEngine.RequireComponent", "m_Type0", "System.Type", kPublicField},
    {"OxlenEngine.RequireComponent", "m_Type1", "System.Type", kPublicField},
    {"OxlenEngine.RequireComponent", "m_Type2", "System.Type", kPublicField},
    {"OxlenEngine.DefaultExecutionOrder", "m_Order", "System.Int32", kPrivateField},
    {"OxlenEngine.AsyncOperation", "m_Ptr", "System.IntPtr", kPrivateField},
    {"OxlenEngine.CullingGroup", "m_Ptr", "System.IntPtr", kPrivateField},
    {"OxlenEngine.Ping", "m_Ptr", "System.IntPtr", kPrivateField},
    // What the stand-in's event methods were last given, and how often each ran.
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_ConnectedCount", "System.Int32", kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_LastConnected", "System.UInt64", kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_DisconnectedCount", "System.Int32", kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_LastDisconnected", "System.UInt64", kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_MessageCount", "System.Int32", kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_LastMessageFirstByte", "System.Int32",
     kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_LastMessageSize", "System.UInt64", kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_LastMessagePlayer", "System.UInt64", kStaticField},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection", "s_LastMessageId", "System.String", kStaticField},
    {"OxlenEngine.BootConfigData", "m_Ptr", "System.IntPtr", kPrivateField},
    // What the stand-in's CallLogCallback was last given, and how often it ran.
    {"OxlenEngine.Application", "s_LogCallbackCount", "System.Int32", kStaticField},
    {"OxlenEngine.Application", "s_LastLogString", "System.String", kStaticField},
    {"OxlenEngine.Application", "s_LastStackTrace", "System.String", kStaticField},
    {"OxlenEngine.Application", "s_LastLogType", "System.Int32", kStaticField},
    {"OxlenEngine.Application", "s_LastInvokedOnMainThread", "System.Boolean", kStaticField},
    {"OxlenEngine.SceneManagement.Scene", "m_Handle", "System.Int32", kPrivateField},
    // What the stand-in's scene hooks were last given (scene handles), and how often each ran.
    {"OxlenEngine.SceneManagement.SceneManager", "s_SceneLoadedCount", "System.Int32", kStaticField},
    {"OxlenEngine.SceneManagement.SceneManager", "s_LastLoadedScene", "System.Int32", kStaticField},
    {"OxlenEngine.SceneManagement.SceneManager", "s_LastLoadingMode", "System.Int32", kStaticField},
    {"OxlenEngine.SceneManagement.SceneManager", "s_SceneUnloadedCount", "System.Int32", kStaticField},
    {"OxlenEngine.SceneManagement.SceneManager", "s_LastUnloadedScene", "System.Int32", kStaticField},
    {"OxlenEngine.SceneManagement.SceneManager", "s_ActiveSceneChangedCount", "System.Int32", kStaticField},
    {"OxlenEngine.SceneManagement.SceneManager", "s_LastPreviousActiveScene", "System.Int32", kStaticField},
    {"OxlenEngine.SceneManagement.SceneManager", "s_LastNewActiveScene", "System.Int32", kStaticField},
};

void* StaticSlot(NatrunClass* klass, const char* name)
{
    NatrunClassField* field = natrun_class_get_field_from_name(klass, name);
    char* statics = field != nullptr ? static_cast<char*>(StaticDataOf(klass)) : nullptr;
    return statics != nullptr ? statics + field->offset : nullptr;
}

// Application.CallLogCallback(string logString, string stackTrace, int type, bool invokedOnMainThread):
// records its arguments in the class's statics.
NatrunObject* CallLogCallback(const NatrunMethod* method, void*, void** arguments)
{
    NatrunClass* klass = method->klass;
    if (int32_t* count = static_cast<int32_t*>(StaticSlot(klass, "s_LogCallbackCount")))
        ++*count;
    const char* const strings[] = {"s_LastLogString", "s_LastStackTrace"};
    for (int i = 0; i < 2; ++i)
    {
        if (void** slot = static_cast<void**>(StaticSlot(klass, strings[i])))
            natrun_gc_wbarrier_set_field(nullptr, slot, static_cast<NatrunObject*>(arguments[i]));
    }
    if (int32_t* type = static_cast<int32_t*>(StaticSlot(klass, "s_LastLogType")))
        *type = *static_cast<const int32_t*>(arguments[2]);
    if (bool* mainThread = static_cast<bool*>(StaticSlot(klass, "s_LastInvokedOnMainThread")))
        *mainThread = *static_cast<const bool*>(arguments[3]);
    return nullptr;
}

template <typename T>
void StoreStatic(NatrunClass* klass, const char* name, T value)
{
    if (T* slot = static_cast<T*>(StaticSlot(klass, name)))
        *slot = value;
}

void CountStatic(NatrunClass* klass, const char* name)
{
    if (int32_t* count = static_cast<int32_t*>(StaticSlot(klass, name)))
        ++*count;
}

// PlayerConnection.ConnectedCallbackInternal(ulong playerId) and DisconnectedCallback(ulong playerId).
NatrunObject* RecordPlayerConnected(const NatrunMethod* method, void*, void** arguments)
{
    CountStatic(method->klass, "s_ConnectedCount");
    StoreStatic(method->klass, "s_LastConnected", *static_cast<const uint64_t*>(arguments[0]));
    return nullptr;
}

NatrunObject* RecordPlayerDisconnected(const NatrunMethod* method, void*, void** arguments)
{
    CountStatic(method->klass, "s_DisconnectedCount");
    StoreStatic(method->klass, "s_LastDisconnected", *static_cast<const uint64_t*>(arguments[0]));
    return nullptr;
}

// PlayerConnection.MessageCallbackInternal(IntPtr data, ulong size, ulong guid, string messageId): the
// body is valid only during the call, so its first byte is kept (-1 for none).
NatrunObject* RecordPlayerMessage(const NatrunMethod* method, void*, void** arguments)
{
    NatrunClass* klass = method->klass;
    const uint8_t* body = *static_cast<const uint8_t* const*>(arguments[0]);
    const uint64_t size = *static_cast<const uint64_t*>(arguments[1]);
    CountStatic(klass, "s_MessageCount");
    StoreStatic(klass, "s_LastMessageFirstByte", body != nullptr && size != 0 ? int32_t(body[0]) : int32_t(-1));
    StoreStatic(klass, "s_LastMessageSize", size);
    StoreStatic(klass, "s_LastMessagePlayer", *static_cast<const uint64_t*>(arguments[2]));
    if (void** slot = static_cast<void**>(StaticSlot(klass, "s_LastMessageId")))
        natrun_gc_wbarrier_set_field(nullptr, slot, static_cast<NatrunObject*>(arguments[3]));
    return nullptr;
}

// An internal call as its C signature; null when the engine has not registered it.
template <typename Signature>
Signature* InternalCallOf(const char* name)
{
    return reinterpret_cast<Signature*>(const_cast<void*>(natrun_resolve_icall(name)));
}

// The wrappers of native values own theirs through m_Ptr, made by the engine's internal call.
template <typename Make>
void StoreNativeOf(void* self, Make make)
{
    NatrunObject* object = static_cast<NatrunObject*>(self);
    NatrunClassField* field = natrun_class_get_field_from_name(natrun_object_get_class(object), "m_Ptr");
    if (field == nullptr)
        return;
    void* native = make();
    memcpy(reinterpret_cast<char*>(object) + natrun_field_get_offset(field), &native, sizeof(native));
}

// AnimationCurve(): Internal_Create(null), a curve without keys.
NatrunObject* ConstructAnimationCurve(const NatrunMethod*, void* self, void**)
{
    if (auto* create = InternalCallOf<void*(NatrunObject*)>("OxlenEngine.AnimationCurve::Internal_Create"))
        StoreNativeOf(self, [create] { return create(nullptr); });
    return nullptr;
}

// Gradient(): Init(), a default gradient.
NatrunObject* ConstructGradient(const NatrunMethod*, void* self, void**)
{
    if (auto* init = InternalCallOf<void*()>("OxlenEngine.Gradient::Init"))
        StoreNativeOf(self, init);
    return nullptr;
}

// SceneManager.Internal_SceneLoaded(Scene scene, LoadSceneMode mode), Internal_SceneUnloaded(Scene
// scene) and Internal_ActiveSceneChanged(Scene previous, Scene next); a scene is its handle.
NatrunObject* RecordSceneLoaded(const NatrunMethod* method, void*, void** arguments)
{
    CountStatic(method->klass, "s_SceneLoadedCount");
    StoreStatic(method->klass, "s_LastLoadedScene", *static_cast<const int32_t*>(arguments[0]));
    StoreStatic(method->klass, "s_LastLoadingMode", *static_cast<const int32_t*>(arguments[1]));
    return nullptr;
}

NatrunObject* RecordSceneUnloaded(const NatrunMethod* method, void*, void** arguments)
{
    CountStatic(method->klass, "s_SceneUnloadedCount");
    StoreStatic(method->klass, "s_LastUnloadedScene", *static_cast<const int32_t*>(arguments[0]));
    return nullptr;
}

NatrunObject* RecordActiveSceneChanged(const NatrunMethod* method, void*, void** arguments)
{
    CountStatic(method->klass, "s_ActiveSceneChangedCount");
    StoreStatic(method->klass, "s_LastPreviousActiveScene", *static_cast<const int32_t*>(arguments[0]));
    StoreStatic(method->klass, "s_LastNewActiveScene", *static_cast<const int32_t*>(arguments[1]));
    return nullptr;
}

const MethodRow kMethods[] = {
    {"OxlenEngine.AnimationCurve", ".ctor", ConstructAnimationCurve, kNatrunMethodAttributePublic, nullptr, {}},
    {"OxlenEngine.Gradient", ".ctor", ConstructGradient, kNatrunMethodAttributePublic, nullptr, {}},
    {"OxlenEngine.Application",
     "CallLogCallback",
     CallLogCallback,
     kStaticMethod,
     nullptr,
     {"System.String", "System.String", "System.Int32", "System.Boolean"}},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection",
     "ConnectedCallbackInternal",
     RecordPlayerConnected,
     kStaticMethod,
     nullptr,
     {"System.UInt64"}},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection",
     "DisconnectedCallback",
     RecordPlayerDisconnected,
     kStaticMethod,
     nullptr,
     {"System.UInt64"}},
    {"OxlenEngine.Networking.PlayerConnection.PlayerConnection",
     "MessageCallbackInternal",
     RecordPlayerMessage,
     kStaticMethod,
     nullptr,
     {"System.IntPtr", "System.UInt64", "System.UInt64", "System.String"}},
    {"OxlenEngine.SceneManagement.SceneManager",
     "Internal_SceneLoaded",
     RecordSceneLoaded,
     kStaticMethod,
     nullptr,
     {"OxlenEngine.SceneManagement.Scene", "System.Int32"}},
    {"OxlenEngine.SceneManagement.SceneManager",
     "Internal_SceneUnloaded",
     RecordSceneUnloaded,
     kStaticMethod,
     nullptr,
     {"OxlenEngine.SceneManagement.Scene"}},
    {"OxlenEngine.SceneManagement.SceneManager",
     "Internal_ActiveSceneChanged",
     RecordActiveSceneChanged,
     kStaticMethod,
     nullptr,
     {"OxlenEngine.SceneManagement.Scene", "OxlenEngine.SceneManagement.Scene"}},
};

// [AttributeUsage(validOn, AllowMultiple, Inherited)] of an attribute class.
struct UsageRow
{
    const char* attribute;
    int32_t validOn;
    bool allowMultiple;
    bool inherited;
};

constexpr int32_t kOnClasses = 4;

const UsageRow kUsages[] = {
    {"OxlenEngine.RequireComponent", kOnClasses, true, true},
    {"OxlenEngine.DefaultExecutionOrder", kOnClasses, false, true},
    {"OxlenEngine.DisallowMultipleComponent", kOnClasses, false, false},
};

// "Namespace.Name" in the core module, else in the core library.
NatrunClass* FindByFullName(const NatrunImage* core, const char* fullName)
{
    const char* dot = std::strrchr(fullName, '.');
    const String nameSpace(fullName, dot != nullptr ? static_cast<size_t>(dot - fullName) : 0);
    const char* name = dot != nullptr ? dot + 1 : fullName;
    if (NatrunClass* klass = FindClass(core, nameSpace.c_str(), name))
        return klass;
    return FindClass(State().corlib, nameSpace.c_str(), name);
}

void AddFieldRow(NatrunImage* core, NatrunClass* owner, const FieldRow& row)
{
    NatrunClass* type = FindByFullName(core, row.type);
    if (owner != nullptr && type != nullptr)
        AddField(owner, row.name, &type->byValue, row.flags);
}

void AddFieldsOf(NatrunImage* core, NatrunClass* klass)
{
    for (const FieldRow& row : kFields)
    {
        if (klass != nullptr && FindByFullName(core, row.owner) == klass)
            AddFieldRow(core, klass, row);
    }
}

// Whether kClasses made the class (its fields went in with it).
bool IsTableClass(const NatrunClass* klass)
{
    for (const ClassRow& row : kClasses)
    {
        if (klass != nullptr && klass->name == row.name && klass->nameSpace == row.nameSpace)
            return true;
    }
    return false;
}
} // namespace

void CreateCoreModuleScriptClasses(NatrunImage* core)
{
    // A class's fields are added before any subclass exists: creating one fixes the parent's layout.
    for (const ClassRow& row : kClasses)
    {
        NatrunClass* klass = CreateClass(core, row.nameSpace, row.name, FindByFullName(core, row.parent), row.flags);
        AddFieldsOf(core, klass);
    }
    for (const FieldRow& row : kFields)
    {
        NatrunClass* owner = FindByFullName(core, row.owner);
        if (!IsTableClass(owner))
            AddFieldRow(core, owner, row);
    }
    for (const MethodRow& row : kMethods)
    {
        NatrunClass* owner = FindByFullName(core, row.owner);
        const NatrunType* parameters[4] = {};
        int count = 0;
        while (count < 4 && row.parameters[count] != nullptr)
        {
            NatrunClass* type = FindByFullName(core, row.parameters[count]);
            parameters[count++] = type != nullptr ? &type->byValue : nullptr;
        }
        NatrunClass* returnType = row.returnType != nullptr ? FindByFullName(core, row.returnType) : nullptr;
        if (owner != nullptr)
            AddMethod(owner, row.name, row.body, row.flags, returnType != nullptr ? &returnType->byValue : nullptr,
                      count, parameters, nullptr);
    }
    NatrunClass* usage = FindByFullName(core, "System.AttributeUsageAttribute");
    for (const UsageRow& row : kUsages)
    {
        const NatrunAttributeValue values[] = {{"m_attributeTarget", row.validOn, nullptr},
                                               {"m_allowMultiple", row.allowMultiple ? 1 : 0, nullptr},
                                               {"m_inherited", row.inherited ? 1 : 0, nullptr}};
        if (NatrunClass* attribute = FindByFullName(core, row.attribute))
            AddAttributeWithValues(attribute->attributes, usage, 3, values);
    }
}
} // namespace natrun
