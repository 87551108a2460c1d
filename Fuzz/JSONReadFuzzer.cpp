// Feeds arbitrary text to the JSON reader: into a record of every kind of field the visitors know
// (integers of every width and flag, reals, strings, arrays, maps in both forms, a set, a pair,
// nested and versioned structures, references, vectors, colours, a rectangle, a matrix, bounds, a
// curve, a gradient, a style, a hash, a date and a recursive tree), and through the free-form
// navigation. The first byte chooses how: bit 0 parses in place, bit 1 skips omittable fields, bit
// 2 goes through the JSON utility, which takes only an object. Whatever the text held, the record
// keeps its promises (a gradient has two keys of each kind at least, the tree stays within the
// nesting limit), and the writer's text of the record reads back to a record that prints the same
// text. The seeds are the writer's text of filled records, behind a printable option byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "Fuzz/FuzzSupport.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONUtility.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Modules/JSONSerialize/MapAsObjectTransfer.h"
#include "Modules/JSONSerialize/SetTransfer.h"
#include "Runtime/Geometry/GeometryTransfer.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
using fuzzing::Check;

struct FuzzTreeNode
{
    dynamic_array<FuzzTreeNode> children{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(children, "children");
    }

    int Depth() const
    {
        int deepest = 0;
        for (const FuzzTreeNode& child : children)
        {
            const int depth = child.Depth();
            deepest = depth > deepest ? depth : deepest;
        }
        return deepest + 1;
    }
};

struct FuzzInner
{
    core::string label{kMemTempAlloc};
    PPtr<Object> target;
    dynamic_array<Vector3f> points{kMemTempAlloc};

    static const char* GetTypeString() { return "FuzzInner"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        if (transfer.IsOldVersion(1))
        {
            int32_t oldTarget = 0;
            transfer.Transfer(oldTarget, "oldTarget");
        }
        transfer.Transfer(label, "label", kMetaOmittable);
        transfer.Transfer(target, "target");
        transfer.Transfer(points, "points");
    }
};

struct FuzzRecord
{
    bool flag = false;
    char letter = 0;
    uint8_t enabled = 0;
    uint8_t u8 = 0;
    int8_t s8 = 0;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    uint64_t u64 = 0;
    int64_t s64 = 0;
    uint64_t id = 0;
    float real = 0;
    double precise = 0;
    core::string name{kMemTempAlloc};
    dynamic_array<int32_t> numbers{kMemTempAlloc};
    dynamic_array<core::string> words{kMemTempAlloc};
    std::map<int32_t, core::string> table;
    std::map<core::string, float> scores;
    std::map<int64_t, bool> flags;
    std::set<int32_t> set;
    std::pair<int32_t, core::string> pair;
    dynamic_array<FuzzInner> inners{kMemTempAlloc};
    Vector2f offset;
    Quaternionf rotation;
    Vector4f plane;
    ColorRGBAf color;
    ColorRGBA32 tint;
    Rectf rect;
    Matrix4x4f matrix;
    AABB bounds;
    BoundsInt cells;
    math::int3_storage cell;
    SphericalHarmonicsL2 harmonics;
    AnimationCurveTpl<float> curve;
    dynamic_array<Gradient> gradients{kMemTempAlloc};
    GUIStyle style;
    Hash128 hash;
    DateTime time;
    FuzzTreeNode tree;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(flag, "flag");
        transfer.Transfer(letter, "letter");
        transfer.Transfer(enabled, "enabled", kMetaByteIsBoolean);
        transfer.Transfer(u8, "u8");
        transfer.Transfer(s8, "s8");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(s16, "s16");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(s32, "s32");
        transfer.Transfer(u64, "u64");
        transfer.Transfer(s64, "s64");
        transfer.Transfer(id, "id", kMetaInt64AsHexText);
        transfer.Transfer(real, "real");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(name, "m_Name", kMetaOmittable);
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(words, "words");
        transfer.Transfer(table, "table");
        MapAsObjectTransfer<std::map<core::string, float>> scoresAsObject(scores);
        transfer.Transfer(scoresAsObject, "scores");
        MapAsObjectTransfer<std::map<int64_t, bool>> flagsAsObject(flags);
        transfer.Transfer(flagsAsObject, "flags");
        transfer.Transfer(set, "set");
        transfer.Transfer(pair, "pair");
        transfer.Transfer(inners, "inners");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(plane, "plane");
        transfer.Transfer(color, "color");
        transfer.Transfer(tint, "tint");
        transfer.Transfer(rect, "rect");
        transfer.Transfer(matrix, "matrix");
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(cells, "cells");
        transfer.Transfer(cell, "cell");
        transfer.Transfer(harmonics, "harmonics");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradients, "gradients");
        transfer.Transfer(style, "style");
        transfer.Transfer(hash, "hash");
        transfer.Transfer(time, "time");
        transfer.Transfer(tree, "tree");
    }

    void CheckPromises() const
    {
        for (const Gradient& gradient : gradients)
        {
            Check(gradient.m_NumColorKeys >= 2 && gradient.m_NumAlphaKeys >= 2);
            gradient.EvaluateHDR(0.5f);
        }
        curve.Evaluate(0.25f);
        curve.EvaluateClamp(2.0f);
        // The record's "tree" member is one level, each node below a member and an element.
        Check(tree.Depth() <= kJSONMaxNestingDepth / 2 + 1);
    }
};

std::string Print(FuzzRecord& record, TransferInstructionFlags flags)
{
    JSONWrite writer(flags);
    record.Transfer(writer);
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, false);
    return std::string(text.c_str(), text.size());
}

// The free-form reads of a text: the elements of "numbers" one by one, past its end too, and the
// version of a group.
void Navigate(JSONRead& reader)
{
    reader.ResetCurrentNodeToOriginalState();
    reader.BeginMetaGroup("numbers");
    const int count = reader.StartSequence();
    for (int i = 0; i <= count && i < 64; ++i)
    {
        int32_t value = 0;
        reader.Transfer(value, nullptr);
    }
    reader.BeginMetaGroup("inner");
    reader.GetDataVersion();
    reader.EndMetaGroup();
    reader.EndMetaGroup();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool inPlace = (data[0] & 1) != 0;
    const TransferInstructionFlags flags = (data[0] & 2) != 0 ? kTransferSkipOmittable : kNoTransferInstructionFlags;
    const bool throughUtility = (data[0] & 4) != 0;
    // The reader takes a terminated text; a NUL inside ends it.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    FuzzRecord record;
    if (throughUtility)
    {
        core::string error(kMemTempAlloc);
        core::unique_ptr<JSONRead> reader = JSONUtility::CreateReaderFromString(text.data(), error, flags);
        Check((reader.get() == nullptr) != error.empty());
        if (reader.get() == nullptr)
            return 0;
        Check(reader->IsRootObject());
        record.Transfer(*reader);
        Navigate(*reader);
    }
    else
    {
        JSONRead reader(text.c_str(), flags, inPlace);
        record.Transfer(reader);
        Navigate(reader);
    }
    record.CheckPromises();

    const std::string printed = Print(record, flags);
    FuzzRecord reread;
    JSONRead reader(printed.c_str(), flags, false);
    Check(!reader.HasParseError());
    reread.Transfer(reader);
    Check(Print(reread, flags) == printed);
    return 0;
}
