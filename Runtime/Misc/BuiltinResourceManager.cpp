#include "Runtime/Misc/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Rows whose type is not registered in this build are left out when the table is filled, so that
// each row appears once its type is built. The shaders' registry (the "FindShaderByName" internal
// call of the resources interface) comes with the shader subsystem, not from this table.
const BuiltinResourceManager::ResourceRow kBuiltinResourceRows[] = {
#define OXLEN_BUILTIN_RESOURCE(fileID, name, typeName) {fileID, name, typeName},
#include "Runtime/Misc/BuiltinResourceTable.def"
#undef OXLEN_BUILTIN_RESOURCE
};
static_assert(sizeof(kBuiltinResourceRows) / sizeof(kBuiltinResourceRows[0]) == 77);

// Graphics ask for these before the table is filled.
const char* const kEarlyResourceNames[] = {"Soft.psd", "Default-Material.mat"};

profiling::Marker s_InitializeMarker(profiling::kProfilerCategoryLoading, "Initialize All BuiltinResources", 0);

BuiltinResourceManager* s_BuiltinResourceManager = nullptr;

// Byte order of the names, then the type's persistent class id.
int Compare(const char* name, const Oxlen::Type* type, core::string_ref otherName, const Oxlen::Type* otherType)
{
    const size_t length = std::strlen(name);
    const size_t common = std::min(length, otherName.size());
    if (const int bytes = common != 0 ? std::memcmp(name, otherName.data(), common) : 0; bytes != 0)
        return bytes;
    if (length != otherName.size())
        return length < otherName.size() ? -1 : 1;
    return type->persistentTypeID - otherType->persistentTypeID;
}

bool IsEarlyResourceName(core::string_ref name)
{
    for (const char* early : kEarlyResourceNames)
    {
        if (name == core::string_ref(early))
            return true;
    }
    return false;
}

RegisterRuntimeInitializeAndCleanup s_BuiltinResourceManagerLifetime(&BuiltinResourceManager::StaticInitialize,
                                                                     &BuiltinResourceManager::StaticDestroy, 0);
} // namespace

const char* const BuiltinResourceManager::kResourcesPath = "Library/oxlen default resources";

BuiltinResourceManager::BuiltinResourceManager() : m_Resources(kMemResource), m_ResourcePath(kMemResource) {}

void BuiltinResourceManager::StaticInitialize(void*)
{
    s_BuiltinResourceManager = OXLEN_NEW(BuiltinResourceManager, kMemResource)();
}

void BuiltinResourceManager::StaticDestroy(void*)
{
    OXLEN_DELETE(s_BuiltinResourceManager, kMemResource);
    s_BuiltinResourceManager = nullptr;
}

void BuiltinResourceManager::InitializeAllResources()
{
    ProfilerMarkerScope sample(s_InitializeMarker);
    InitializeResources(kBuiltinResourceRows, sizeof(kBuiltinResourceRows) / sizeof(kBuiltinResourceRows[0]));
}

void BuiltinResourceManager::InitializeResources(const ResourceRow* rows, size_t count)
{
    m_ResourcePath = kResourcesPath;
    m_Initialized = true;
    m_Resources.clear();
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        ErrorString("The built-in resources cannot be registered without the persistent manager.");
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const Oxlen::Type* type = Oxlen::Type::FindTypeByName(rows[i].typeName);
        if (type == nullptr)
            continue;
        const int32_t id = manager->GetInstanceIDFromPathAndFileID(m_ResourcePath, rows[i].fileID);
        m_Resources.push_back(Resource{rows[i].name, type, id});
    }
    std::sort(m_Resources.begin(), m_Resources.end(),
              [](const Resource& a, const Resource& b) { return Compare(a.name, a.type, b.name, b.type) < 0; });
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const Resource& resource : m_Resources)
    {
        if (Object* object = Object::IDToPointer(resource.instanceID))
            DestroySingleObject(object);
    }
    m_Resources.clear();
    // A later lookup is one made before the table is filled again.
    m_Initialized = false;
}

int32_t BuiltinResourceManager::GetResourceInstanceID(const Oxlen::Type* type, core::string_ref name) const
{
    if (type == nullptr)
        return 0;
    const auto row = std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
                                      [type](const Resource& resource, core::string_ref key)
                                      { return Compare(resource.name, resource.type, key, type) < 0; });
    return row != m_Resources.end() && Compare(row->name, row->type, name, type) == 0 ? row->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(const Oxlen::Type* type, core::string_ref name)
{
    if (!m_Initialized && !IsEarlyResourceName(name))
        return nullptr;
    if (const int32_t id = GetResourceInstanceID(type, name); id != 0)
    {
        Object* object = InstanceIDToObject(id);
        if (object != nullptr && object->GetType()->IsDerivedFrom(type))
            return object;
    }
    ErrorStringMsg("The resource %.*s could not be loaded from the resource file!", int(name.size()),
                   name.empty() ? "" : name.data());
    return nullptr;
}

ScriptingObjectPtr BuiltinResourceManager::GetScriptingBuiltinResource(ScriptingSystemTypeObjectPtr type,
                                                                       core::string_ref path,
                                                                       ScriptingExceptionPtr* exception)
{
    if (path.empty())
    {
        *exception = Scripting::CreateArgumentException("Invalid path");
        return ScriptingObjectPtr();
    }
    // The default font kept its old name for scripts.
    const core::string_ref name = path == core::string_ref("Arial.ttf") ? core::string_ref("LegacyRuntime.ttf") : path;
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    Object* object = GetResource(Scripting::GetTypeFromScriptingClass(klass), name);
    if (object == nullptr)
        return ScriptingObjectPtr();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    if (wrapper == nullptr || !scripting_class_has_parent(scripting_object_get_class(wrapper), klass))
        return ScriptingObjectPtr();
    return wrapper;
}

BuiltinResourceManager* GetBuiltinResourceManagerPtr()
{
    return s_BuiltinResourceManager;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return *s_BuiltinResourceManager;
}
