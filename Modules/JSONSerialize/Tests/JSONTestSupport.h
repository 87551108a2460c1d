#pragma once
// Shared by the JSON tests: the text a transfer writes, a read of a text, and the records whose
// fields the tests transfer.
#include <cstdint>
#include <string>

#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/DynamicArray.h"

inline std::string ToStd(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// The text of what `body` transfers into a fresh writer.
template <class Body>
std::string WriteJSON(Body body, bool prettyPrint = false, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    JSONWrite writer(flags);
    body(writer);
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, prettyPrint);
    return ToStd(text);
}

// Runs `body` on a reader of a copy of the text.
template <class Body>
void ReadJSON(const std::string& text, Body body, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    JSONRead reader(text.c_str(), flags, false);
    body(reader);
}

// Integers of every width, each under its own name.
struct JSONIntegerRecord
{
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int8_t s8 = 0;
    int16_t s16 = 0;
    int32_t s32 = 0;
    int64_t s64 = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(u8, "u8");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(u64, "u64");
        transfer.Transfer(s8, "s8");
        transfer.Transfer(s16, "s16");
        transfer.Transfer(s32, "s32");
        transfer.Transfer(s64, "s64");
    }

    bool operator==(const JSONIntegerRecord&) const = default;
};

inline constexpr const char kJSONIntegerText[] = "{\"u8\":10,\"u16\":42000,\"u32\":70000,\"u64\":10000000000000000,"
                                                 "\"s8\":-10,\"s16\":-32000,\"s32\":-70000,\"s64\":-1000000000000000}";

inline JSONIntegerRecord JSONIntegerValues()
{
    return JSONIntegerRecord{10, 42000, 70000, 10000000000000000ull, -10, -32000, -70000, -1000000000000000ll};
}

// {"x", "y"} integers, with a type name of its own.
struct JSONPoint
{
    int32_t x = 0;
    int32_t y = 0;

    static const char* GetTypeString() { return "JSONPoint"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// A structure holding a point and an integer: {"inner": {"x", "y"}, "z"}.
struct JSONNested
{
    JSONPoint inner;
    int32_t z = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inner, "inner");
        transfer.Transfer(z, "z");
    }
};

// A recursive type: each node holds its children, so the data decides how deep a transfer goes.
struct JSONTreeNode
{
    dynamic_array<JSONTreeNode> children{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(children, "children");
    }

    // Levels below this node, itself included.
    int Depth() const
    {
        int deepest = 0;
        for (const JSONTreeNode& child : children)
        {
            const int depth = child.Depth();
            deepest = depth > deepest ? depth : deepest;
        }
        return deepest + 1;
    }
};

// {"children":[{"children":[...]}]} nested `levels` deep, built without recursion.
inline std::string JSONTreeText(int levels)
{
    std::string text;
    text.reserve(size_t(levels) * 16);
    for (int i = 0; i < levels; ++i)
        text += "{\"children\":[";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text;
}
