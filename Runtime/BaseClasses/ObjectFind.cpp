#include <algorithm>
#include <cstdarg>

#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
profiling::Marker s_FindObjectsOfTypeMarker(profiling::kProfilerCategoryOther, "FindObjectsOfType", 0);

class FindObjectsSample
{
public:
    FindObjectsSample() { profiler_begin(&s_FindObjectsOfTypeMarker); }
    ~FindObjectsSample() { profiler_end(&s_FindObjectsOfTypeMarker); }
};

// Visits the registered objects of every listed type's own set, in list order.
template <typename Visit>
void VisitObjectsOfTypes(const dynamic_array<const Oxlen::Type*>& types, Visit visit)
{
    if (Object::ms_TypeToObjectSet == nullptr)
        return;
    AutoObjectLockForRead lock;
    for (const Oxlen::Type* type : types)
    {
        for (Object* object : (*Object::ms_TypeToObjectSet)[type->GetRuntimeTypeIndex()])
            visit(object);
    }
}

// The types of the objects a search by `type` finds: the type and its descendants.
template <typename Visit>
void VisitObjectsOfType(const Oxlen::Type* type, Visit visit)
{
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    type->FindAllDerivedClasses(types, Oxlen::kAllTypes);
    VisitObjectsOfTypes(types, visit);
}

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

void Object::FindObjectsOfType(const Oxlen::Type* type, dynamic_array<Object*>& result, bool sorted)
{
    if (type == nullptr)
        return;
    FindObjectsSample sample;
    const size_t first = result.size();
    VisitObjectsOfType(type, [&result](Object* object) { result.push_back(object); });
    if (sorted)
        std::sort(result.begin() + first, result.end(),
                  [](const Object* a, const Object* b) { return InstanceIDOf(a) < InstanceIDOf(b); });
}

void Object::FindInstanceIDsOfType(const Oxlen::Type* type, dynamic_array<int32_t>& result, bool sorted)
{
    if (type == nullptr)
        return;
    FindObjectsSample sample;
    const size_t first = result.size();
    VisitObjectsOfType(type, [&result](Object* object) { result.push_back(object->GetInstanceID()); });
    if (sorted)
        std::sort(result.begin() + first, result.end());
}

void Object::FindPersistentInstanceIDsOfType(const Oxlen::Type* type, dynamic_array<int32_t>& result, bool sorted)
{
    if (type == nullptr)
        return;
    FindObjectsSample sample;
    const size_t first = result.size();
    VisitObjectsOfType(type, [&result](Object* object) {
        if (object->IsPersistent())
            result.push_back(object->GetInstanceID());
    });
    if (sorted)
        std::sort(result.begin() + first, result.end());
}

void Object::FindInstanceIDsOfTypes(dynamic_array<int32_t>& result, const Oxlen::Type* first, ...)
{
    FindObjectsSample sample;
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    va_list arguments;
    va_start(arguments, first);
    for (const Oxlen::Type* type = first; type != nullptr; type = va_arg(arguments, const Oxlen::Type*))
        type->FindAllDerivedClasses(types, Oxlen::kAllTypes);
    va_end(arguments);
    // A type listed twice, or derived from another listed type, is visited once.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    VisitObjectsOfTypes(types, [&result](Object* object) { result.push_back(object->GetInstanceID()); });
}
