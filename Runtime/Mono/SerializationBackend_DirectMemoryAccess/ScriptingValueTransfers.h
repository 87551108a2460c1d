#pragma once
// The managed value types without a native type in the engine's math, as the visitors that find
// members by name (the JSON visitors, the tolerant reader) transfer them: their stored type names
// and members. Each has its managed layout. Included by the sources of command functions only.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/NumberText.h"
#include "Runtime/Utilities/StringParsing.h"

struct Vector2IntValue
{
    int32_t x, y;
    static const char* GetTypeString() { return "int2_storage"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
static_assert(sizeof(Vector2IntValue) == 8, "Vector2Int is two packed ints");

struct RectIntValue
{
    int32_t x, y, width, height;
    static const char* GetTypeString() { return "RectInt"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};
static_assert(sizeof(RectIntValue) == 16, "RectInt is four packed ints");

struct LayerMaskValue
{
    uint32_t bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits");
    }
};
static_assert(sizeof(LayerMaskValue) == 4, "LayerMask is its bits");

// The property's id as the decimal text of "id"; a text that was not read leaves the id.
struct PropertyNameText
{
    int32_t id;
    static const char* GetTypeString() { return "PropertyName"; }
    template <class T>
    void Transfer(T& transfer)
    {
        core::string text(kMemTempAlloc);
        if constexpr (T::IsWriting())
            text = IntToString(id);
        transfer.Transfer(text, "id");
        if constexpr (T::IsReading())
        {
            if (transfer.DidReadLastProperty())
                id = StringToInt(text);
        }
    }
};
static_assert(sizeof(PropertyNameText) == 4, "PropertyName is its id");
