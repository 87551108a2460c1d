#pragma once
// The allocation entry points through which all engine code allocates, and the macros that
// add the caller's source position.
#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemLabel.h"

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    // A failed allocation returns null instead of raising the fatal out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

constexpr size_t kDefaultMemoryAlignment = 16;

[[nodiscard]] void* malloc_internal(size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                                    const char* file, int line);
[[nodiscard]] void* calloc_internal(size_t count, size_t size, size_t alignment, const MemLabelId& label,
                                    AllocateOptions options, const char* file, int line);
[[nodiscard]] void* realloc_internal(void* block, size_t size, size_t alignment, const MemLabelId& label,
                                     AllocateOptions options, const char* file, int line);
void free_alloc_internal(void* block, const MemLabelId& label, const char* file, int line);
bool try_to_transfer_between_label(void* block, const MemLabelId& from, const MemLabelId& to, size_t size,
                                   size_t alignment, AllocateOptions options, const char* file, int line);

// Allocation roots: attribute memory to owning objects (no-ops without a memory profiler).
bool push_allocation_root(MemLabelId label, bool forcePush);
void pop_allocation_root();
AllocationRootWithSalt get_current_allocation_root_reference_internal();
AllocationRootWithSalt get_root_reference(void* block, const MemLabelId& label);
void retain_root_reference(AllocationRootWithSalt root);
void release_root_reference(AllocationRootWithSalt root);
void transfer_ownership(void* block, const MemLabelId& label, AllocationRootWithSalt newRoot);
AllocationRootWithSalt assign_allocation_root(void* block, size_t size, const MemLabelId& label, const char* areaName,
                                              const char* objectName);
MemLabelId SetCurrentMemoryOwner(const MemLabelId& label);
MemLabelId CreateMemLabel(MemLabelIdentifier identifier, void* block);
MemLabelId DestroyMemLabel(MemLabelIdentifier identifier);

// Labelled operator new: memory under a label with the caller's position.
void* operator new(size_t size, const MemLabelId& label, size_t alignment, const char* file, int line);
void* operator new[](size_t size, const MemLabelId& label, size_t alignment, const char* file, int line);
void operator delete(void* block, const MemLabelId& label, size_t alignment, const char* file, int line) noexcept;
void operator delete[](void* block, const MemLabelId& label, size_t alignment, const char* file, int line) noexcept;

// Root-creating operator new: the new block becomes an allocation root, pushed as the current
// root so that the constructor's allocations are charged to it.
void* operator new(size_t size, const MemLabelId& label, size_t alignment, const char* areaName, const char* objectName,
                   const char* file, int line);
void operator delete(void* block, const MemLabelId& label, size_t alignment, const char* areaName,
                     const char* objectName, const char* file, int line) noexcept;

namespace memorymacros::detail
{
// Pops the allocation root that the root-creating operator new pushed for an object, once the
// object is constructed (it lives until the end of the new-expression that tracks it).
class AutoAllocationRoot
{
public:
    explicit AutoAllocationRoot(const MemLabelId& label) : m_Label(label) {}
    ~AutoAllocationRoot()
    {
        const AllocationRootWithSalt root = get_root_reference(m_Object, m_Label);
        if (!root.IsEmpty() && get_current_allocation_root_reference_internal() == root)
            pop_allocation_root();
    }
    AutoAllocationRoot(const AutoAllocationRoot&) = delete;
    AutoAllocationRoot& operator=(const AutoAllocationRoot&) = delete;

    template <typename T>
    T* Track(T* object)
    {
        m_Object = object;
        return object;
    }

private:
    MemLabelId m_Label;
    void* m_Object = nullptr;
};

template <typename T>
void DeleteInternal(T* object, const MemLabelId& label, const char* file, int line)
{
    if (object == nullptr)
        return;
    object->~T();
    free_alloc_internal(const_cast<void*>(static_cast<const volatile void*>(object)), label, file, line);
}
} // namespace memorymacros::detail

#define OXLEN_MALLOC(label, size)                                                                                      \
    malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define OXLEN_MALLOC_ALIGNED(label, size, alignment)                                                                   \
    malloc_internal(size, alignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define OXLEN_MALLOC_NULL(label, size)                                                                                 \
    malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define OXLEN_CALLOC(label, count, size)                                                                               \
    calloc_internal(count, size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define OXLEN_REALLOC(label, block, size)                                                                              \
    realloc_internal(block, size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define OXLEN_REALLOC_ALIGNED(label, block, size, alignment)                                                           \
    realloc_internal(block, size, alignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define OXLEN_FREE(label, block) free_alloc_internal(block, label, __FILE__, __LINE__)

#define OXLEN_NEW(type, label) new (label, alignof(type), __FILE__, __LINE__) type
#define OXLEN_NEW_ALIGNED(type, label, alignment) new (label, alignment, __FILE__, __LINE__) type
// Creates an object that becomes an allocation root: what its constructor allocates under labels
// without a root is charged to it. Constructor arguments follow the object name.
#define OXLEN_NEW_AUTOLABEL(type, label, areaName, objectName, ...)                                                    \
    memorymacros::detail::AutoAllocationRoot(label).Track(                                                             \
        new (label, alignof(type), areaName, objectName, __FILE__, __LINE__) type(__VA_ARGS__))
#define OXLEN_NEW_AUTOLABEL_ALIGNED(type, label, alignment, areaName, objectName, ...)                                 \
    memorymacros::detail::AutoAllocationRoot(label).Track(                                                             \
        new (label, alignment, areaName, objectName, __FILE__, __LINE__) type(__VA_ARGS__))
#define OXLEN_DELETE(object, label)                                                                                    \
    do                                                                                                                 \
    {                                                                                                                  \
        memorymacros::detail::DeleteInternal(object, label, __FILE__, __LINE__);                                       \
        (object) = nullptr;                                                                                            \
    } while (0)
