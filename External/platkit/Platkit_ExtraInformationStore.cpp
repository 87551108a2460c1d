#include "External/platkit/Platkit_ExtraInformationStore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "External/platkit/Platkit_CappedSemaphore.h"
#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
namespace
{
struct ExtraInformationStore
{
    ExtraInformationStore()
    {
        Platkit_CappedSemaphore_CreateInplace(&lock, 1);
        Platkit_CappedSemaphore_Release(&lock, 1);
    }

    Platkit_CappedSemaphore lock;
    uint64_t generation = 0;
    char text[Platkit_ExtraInformationStore_TextSize] = {};
};

// Built on first use in static storage and never destroyed: errors may be reported from any
// static constructor or destructor, and the store must not allocate.
ExtraInformationStore& GetStore()
{
    alignas(ExtraInformationStore) static unsigned char storage[sizeof(ExtraInformationStore)];
    static ExtraInformationStore* const store = new (storage) ExtraInformationStore();
    return *store;
}

class StoreLock
{
public:
    explicit StoreLock(ExtraInformationStore& store) : m_Store(store)
    {
        Platkit_CappedSemaphore_Acquire(&m_Store.lock);
    }
    ~StoreLock() { Platkit_CappedSemaphore_Release(&m_Store.lock, 1); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    ExtraInformationStore& m_Store;
};
} // namespace

uint64_t Platkit_ErrorState_FormatAndStoreExtraInformation(const char* format, va_list arguments)
{
    ExtraInformationStore& store = GetStore();
    StoreLock lock(store);
    ++store.generation;
    vsnprintf(store.text, sizeof(store.text), format, arguments);
    return store.generation;
}

bool Platkit_ExtraInformationStore_CopyText(uint64_t generation, char* text)
{
    ExtraInformationStore& store = GetStore();
    StoreLock lock(store);
    if (store.generation != generation)
        return false;
    memcpy(text, store.text, sizeof(store.text));
    return true;
}

WithFormattedString::WithFormattedString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    generation = Platkit_ErrorState_FormatAndStoreExtraInformation(format, arguments);
    va_end(arguments);
}
} // namespace OxlenClassic
