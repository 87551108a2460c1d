#pragma once
// RapidJSON as the JSON visitors use it. Included only by this module's sources, so that no engine
// header depends on RapidJSON.
//
// Every block comes from JSONAllocator, under kMemTempAlloc. The values of a document live in a
// pool over it that releases its blocks all at once with the document: values are never destroyed
// one by one, so releasing a document costs nothing per value and, above all, does not recurse
// through the nesting of the text (RapidJSON destroys the values of other allocators
// recursively). Texts are parsed iteratively, for the same reason.
#include <cstddef>

#include "Modules/JSONSerialize/JSONNode.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/Assert.h"

#define RAPIDJSON_ASSERT(condition) Assert(condition)
#define RAPIDJSON_NEW(expression) new (kMemTempAlloc, 16, __FILE__, __LINE__) expression
#define RAPIDJSON_DELETE(pointer) memorymacros::detail::DeleteInternal(pointer, kMemTempAlloc, __FILE__, __LINE__)
// The printers write non-finite numbers as the bare tokens NaN, Infinity and -Infinity. Set as the
// default: the indented printer of this RapidJSON version ignores its own flags argument.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag

#include <rapidjson/allocators.h>
#include <rapidjson/document.h>

// The engine's RapidJSON allocator: labelled blocks of kMemTempAlloc, 16-byte aligned. Stateless.
class JSONAllocator
{
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    // A null block is allowed.
    static void Free(void* block);
};

typedef rapidjson::MemoryPoolAllocator<JSONAllocator> JSONPoolAllocator;
typedef rapidjson::GenericValue<rapidjson::UTF8<>, JSONPoolAllocator> JSONValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JSONPoolAllocator, JSONAllocator> JSONDocument;

// The bytes of a pool block: RapidJSON's own default.
constexpr size_t kJSONPoolBlockSize = 64 * 1024;

// Nodes are the documents' values seen from the visitors' headers.
inline JSONValue* AsValue(JSONNode* node)
{
    return reinterpret_cast<JSONValue*>(node);
}
inline const JSONValue* AsValue(const JSONNode* node)
{
    return reinterpret_cast<const JSONValue*>(node);
}
inline JSONNode* AsNode(JSONValue* value)
{
    return reinterpret_cast<JSONNode*>(value);
}
inline const JSONNode* AsNode(const JSONValue* value)
{
    return reinterpret_cast<const JSONNode*>(value);
}
