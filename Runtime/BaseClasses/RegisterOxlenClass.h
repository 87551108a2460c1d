#pragma once
// Registration of engine classes. A class declared with OXLEN_DECLARE_OBJECT defines its
// registration record in its source file with OXLEN_IMPLEMENT_OBJECT(Class, persistentTypeID);
// its module's class registration then calls RegisterOxlenClass<Class>(moduleName), which adds the
// produce function, the module name, the class's attributes and the class callbacks it declares
// itself (static InitializeClass, PostInitializeClass, CleanupClass; inherited ones do not count),
// and registers the record with the type manager.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/TypeRegistrationDesc.h"

#define OXLEN_IMPLEMENT_OBJECT(ClassName, persistentTypeID)                                                            \
    OXLEN_IMPLEMENT_OBJECT_AS(ClassName, #ClassName, "", persistentTypeID)
// For a class declared inside a namespace, which its registration names.
#define OXLEN_IMPLEMENT_NAMESPACED_OBJECT(Namespace, ClassName, persistentTypeID)                                      \
    OXLEN_IMPLEMENT_OBJECT_AS(Namespace::ClassName, #ClassName, #Namespace, persistentTypeID)
// Registers the class under the given class and namespace names.
#define OXLEN_IMPLEMENT_OBJECT_AS(QualifiedName, className, namespaceName, persistentTypeID)                           \
    constinit TypeRegistrationDesc QualifiedName::s_TypeRegistrationDesc = {                                           \
        {&TypeContainer<QualifiedName::Super>::rtti, nullptr, className, namespaceName, "undefined", persistentTypeID, \
         int32_t(sizeof(QualifiedName)), RTTI::kUnassignedTypeIndex, 0, QualifiedName::kIsAbstractType,                \
         std::is_final_v<QualifiedName>, false, false, nullptr, 0},                                                    \
        &TypeContainer<QualifiedName>::rtti,                                                                           \
        nullptr,                                                                                                       \
        nullptr,                                                                                                       \
        nullptr}

template <typename T, bool isAbstract>
struct ProduceHelper
{
    static Object* Produce(MemLabelId, ObjectCreationMode) { return nullptr; }
};

// The instance becomes an allocation root of its own: what its constructor allocates is charged to
// it, and its label names that root.
template <typename T>
struct ProduceHelper<T, false>
{
    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        constexpr size_t alignment = alignof(T) > 8 ? alignof(T) : 8;
        void* block = malloc_internal(sizeof(T), alignment, label, kAllocateOptionNone, __FILE__, __LINE__);
        const MemLabelId objectLabel(label.identifier,
                                     assign_allocation_root(block, sizeof(T), label, "Objects", nullptr));
        AllocationRootScope root(objectLabel);
        return new (block) T(objectLabel, mode);
    }
};

namespace registration_detail
{
// T's own static function of that name, or null when T has none or only inherits its base's.
#define OXLEN_OWN_CLASS_FUNCTION(Name, Result, Parameters, Arguments)                                                  \
    template <typename T>                                                                                              \
    auto Own##Name()->Result(*) Parameters                                                                             \
    {                                                                                                                  \
        if constexpr (requires { T::Name Arguments; })                                                                 \
        {                                                                                                              \
            if constexpr (requires { T::Super::Name Arguments; })                                                      \
            {                                                                                                          \
                if (&T::Name == &T::Super::Name)                                                                       \
                    return nullptr;                                                                                    \
            }                                                                                                          \
            return &T::Name;                                                                                           \
        }                                                                                                              \
        return nullptr;                                                                                                \
    }
OXLEN_OWN_CLASS_FUNCTION(InitializeClass, void, (), ())
OXLEN_OWN_CLASS_FUNCTION(PostInitializeClass, void, (), ())
OXLEN_OWN_CLASS_FUNCTION(CleanupClass, void, (), ())
OXLEN_OWN_CLASS_FUNCTION(RegisterAttributes, const ConstVariantRef*, (size_t&), (std::declval<size_t&>()))
#undef OXLEN_OWN_CLASS_FUNCTION
} // namespace registration_detail

// T's attribute list (what T itself declares), or none.
template <typename T>
const ConstVariantRef* RegisterAttributes(size_t& count)
{
    if (auto own = registration_detail::OwnRegisterAttributes<T>())
        return own(count);
    count = 0;
    return nullptr;
}

template <typename T>
void RegisterOxlenClass(const char* moduleName)
{
    TypeRegistrationDesc& desc = T::s_TypeRegistrationDesc;
    desc.image.produceFunction = &ProduceHelper<T, T::kIsAbstractType>::Produce;
    desc.image.moduleName = moduleName;
    desc.image.attributes = RegisterAttributes<T>(desc.image.attributeCount);
    desc.initializeClass = registration_detail::OwnInitializeClass<T>();
    desc.postInitializeClass = registration_detail::OwnPostInitializeClass<T>();
    desc.cleanupClass = registration_detail::OwnCleanupClass<T>();
    GlobalRegisterType(desc);
}
