// The conversion table of the type-tree-driven reader and its standard contents: every pair of the
// integer types (and bool), float and double both ways, int to float, and the integers that name a
// persistent type id as a type.
#include <cstring>
#include <map>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SafeBinaryRead.h"

namespace
{
struct ConverterKey
{
    const char* storedType;
    const char* requestedType;
};

struct CompareConverterKeys
{
    bool operator()(const ConverterKey& a, const ConverterKey& b) const
    {
        const int stored = strcmp(a.storedType, b.storedType);
        return stored != 0 ? stored < 0 : strcmp(a.requestedType, b.requestedType) < 0;
    }
};

typedef std::map<ConverterKey, SafeBinaryRead::ConversionFunction*, CompareConverterKeys,
                 stl_allocator<std::pair<const ConverterKey, SafeBinaryRead::ConversionFunction*>, kMemSerializationId>>
    ConverterTable;

// Created by the first registration, freed by the table's clean-up.
ConverterTable* gConverterFunctions = nullptr;
bool gDidInitializeStdConveters = false;

template <class To, class From>
To ConvertStoredValue(From value)
{
    if constexpr (std::is_same_v<From, bool> || std::is_same_v<To, bool>)
        return To(value != From(0));
    else
        return static_cast<To>(value);
}

template <class From, class To>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer)
{
    From value{};
    transfer.TransferBasicData(value);
    *static_cast<To*>(data) = ConvertStoredValue<To>(value);
    return true;
}

// All ones of the integer's width names no type.
template <class T>
bool ConvertIntegerToTypePtr(void* data, SafeBinaryRead& transfer)
{
    T value{};
    transfer.TransferBasicData(value);
    const bool none = std::make_unsigned_t<T>(value) == std::make_unsigned_t<T>(~std::make_unsigned_t<T>(0));
    *static_cast<const Oxlen::Type**>(data) = none ? nullptr : FindTypeOrGetStubForPersistentTypeID(int(value));
    return true;
}

template <class T>
struct Named
{
    typedef T Type;
    const char* name;
};

template <class From, class... To>
void RegisterFrom(const char* fromName, Named<To>... to)
{
    (SafeBinaryRead::RegisterConverter(fromName, to.name, &StdTemplateConversionFunction<From, To>), ...);
}

template <class... From>
void RegisterIntegerConversions(Named<From>... from)
{
    (RegisterFrom<From>(from.name, Named<uint64_t>{"UInt64"}, Named<int64_t>{"SInt64"}, Named<int32_t>{"int"},
                        Named<uint32_t>{"unsigned int"}, Named<uint16_t>{"UInt16"}, Named<int16_t>{"SInt16"},
                        Named<uint8_t>{"UInt8"}, Named<int8_t>{"SInt8"}, Named<bool>{"bool"}),
     ...);
}
} // namespace

void SafeBinaryRead::RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction* function)
{
    if (gConverterFunctions == nullptr)
        gConverterFunctions = OXLEN_NEW(ConverterTable, kMemSerialization)();
    (*gConverterFunctions)[ConverterKey{storedType, requestedType}] = function;
}

void SafeBinaryRead::CleanupConverterTable()
{
    OXLEN_DELETE(gConverterFunctions, kMemSerialization);
}

SafeBinaryRead::ConversionFunction* SafeBinaryRead::FindConverter(const char* storedType, const char* requestedType)
{
    if (gConverterFunctions == nullptr || storedType == nullptr || requestedType == nullptr)
        return nullptr;
    const auto found = gConverterFunctions->find(ConverterKey{storedType, requestedType});
    return found != gConverterFunctions->end() ? found->second : nullptr;
}

void SafeBinaryRead::InitializeStdConverters()
{
    if (gDidInitializeStdConveters)
        return;
    gDidInitializeStdConveters = true;
    RegisterConverter("float", "double", &StdTemplateConversionFunction<float, double>);
    RegisterConverter("double", "float", &StdTemplateConversionFunction<double, float>);
    RegisterConverter("int", "float", &StdTemplateConversionFunction<int32_t, float>);
    RegisterIntegerConversions(Named<uint64_t>{"UInt64"}, Named<int32_t>{"int"}, Named<uint32_t>{"unsigned int"},
                               Named<uint16_t>{"UInt16"}, Named<int16_t>{"SInt16"}, Named<uint8_t>{"UInt8"},
                               Named<int8_t>{"SInt8"}, Named<bool>{"bool"});
    RegisterConverter("SInt16", "Type*", &ConvertIntegerToTypePtr<int16_t>);
    RegisterConverter("UInt16", "Type*", &ConvertIntegerToTypePtr<uint16_t>);
    RegisterConverter("int", "Type*", &ConvertIntegerToTypePtr<int32_t>);
    RegisterConverter("unsigned int", "Type*", &ConvertIntegerToTypePtr<uint32_t>);
}

void SafeBinaryRead::CleanupStdConverters()
{
    CleanupConverterTable();
}
