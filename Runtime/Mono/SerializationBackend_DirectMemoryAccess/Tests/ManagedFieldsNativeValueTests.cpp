// Script fields holding curves and gradients, managed wrappers of native values: their raw stream
// as the values' own transfers lay it out, read back into new or kept wrappers and arrays, their
// type tree, the tolerant read of older layouts, remapping, and hostile key counts.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"

#include <functional>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedTypeTreeTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
typedef AnimationCurveTpl<float> FloatCurve;

// Counts the references a remap asks about; wrappers of native values hold none.
class NativeValuesIDCounter : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        ++visits;
        return oldInstanceID;
    }
    int visits = 0;
};

class ManagedNativeValuesTest : public ManagedFieldsTest
{
protected:
    static ScriptingClassPtr CoreClass(const char* name)
    {
        return scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine", name);
    }
    // A wrapper as a script makes one: its constructor creates the native value.
    static ScriptingObjectPtr NewWrapper(const char* className)
    {
        ScriptingObjectPtr wrapper = scripting_object_new(CoreClass(className));
        Scripting::RuntimeObjectInitLogException(wrapper);
        return wrapper;
    }
    template <typename V>
    static V& NativeOf(ScriptingObjectPtr wrapper)
    {
        V* native = Field<V*>(wrapper, "m_Ptr");
        EXPECT_NE(native, nullptr);
        return *native;
    }
    static ScriptingObjectPtr WrapperArray(const char* className, const std::vector<ScriptingObjectPtr>& wrappers)
    {
        ScriptingArrayPtr array = scripting_array_new(CoreClass(className), 8, wrappers.size());
        for (size_t i = 0; i < wrappers.size(); ++i)
            Scripting::SetScriptingArrayObjectElementImpl(array, int(i), wrappers[i]);
        return ScriptingObjectPtr(array.GetBackendPointer());
    }
    static ScriptingObjectPtr Element(ScriptingObjectPtr array, int index)
    {
        return ScriptingObjectPtr(Elements<NatrunObject*>(array)[index]);
    }

    // Two keys with every member set, repeating before, ping-pong after, rotation order 5.
    static void SetTwoKeys(FloatCurve& curve)
    {
        KeyframeTpl<float> keys[2];
        keys[0] = Key(0.25f, 2.0f, 1.0f, -1.0f, 3, 0.25f, 0.75f);
        keys[1] = Key(0.75f, -4.0f, 0.5f, 0.125f, 0, 0.5f, 1.0f);
        curve.Assign(keys, keys + 2);
        curve.SetPreInfinity(kWrapModeLoop);
        curve.SetPostInfinity(kWrapModePingPong);
        curve.SetRotationOrder(5);
    }
    static KeyframeTpl<float> Key(float time, float value, float inSlope, float outSlope, int32_t weightedMode,
                                  float inWeight, float outWeight)
    {
        KeyframeTpl<float> key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        key.weightedMode = weightedMode;
        key.inWeight = inWeight;
        key.outWeight = outWeight;
        return key;
    }
    // Three colour keys, two alpha keys, fixed mode, linear space.
    static Gradient ThreeColours()
    {
        Gradient gradient;
        SetThreeColours(gradient);
        return gradient;
    }
    static void SetThreeColours(Gradient& gradient)
    {
        gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
        gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.5f, 1.0f, 0.25f);
        gradient.m_Keys[2] = ColorRGBAf(0.0f, 0.0f, 2.0f, 0.0f);
        gradient.m_ColorKeyTimes[0] = 0;
        gradient.m_ColorKeyTimes[1] = 30000;
        gradient.m_ColorKeyTimes[2] = 65535;
        gradient.m_AlphaKeyTimes[0] = 100;
        gradient.m_AlphaKeyTimes[1] = 65000;
        gradient.m_NumColorKeys = 3;
        gradient.m_NumAlphaKeys = 2;
        gradient.m_Mode = 1;
        gradient.m_ColorSpace = 1;
    }

    // The streams, written out member by member.
    static void TwoKeysBytes(StreamBytes& bytes)
    {
        bytes.Int32(2);
        bytes.Float(0.25f).Float(2.0f).Float(1.0f).Float(-1.0f).Int32(3).Float(0.25f).Float(0.75f);
        bytes.Float(0.75f).Float(-4.0f).Float(0.5f).Float(0.125f).Int32(0).Float(0.5f).Float(1.0f);
        bytes.Int32(1).Int32(0).Int32(5);
    }
    static void OneKeyBytes(StreamBytes& bytes)
    {
        bytes.Int32(1).Float(3.0f).Float(6.0f).Float(0).Float(0).Int32(1).Float(0.5f).Float(0.5f);
        bytes.Int32(2).Int32(2).Int32(4);
    }
    // No keys, clamped both ways, rotation order 4.
    static void DefaultCurveBytes(StreamBytes& bytes) { bytes.Int32(0).Int32(2).Int32(2).Int32(4); }
    static void ThreeColoursBytes(StreamBytes& bytes)
    {
        bytes.Float(1).Float(0).Float(0).Float(1);
        bytes.Float(0).Float(0.5f).Float(1).Float(0.25f);
        bytes.Float(0).Float(0).Float(2).Float(0);
        bytes.Zeros(5 * 16);
        bytes.Int16(0).Int16(30000).Int16(65535).Zeros(5 * 2);
        bytes.Int16(100).Int16(65000).Zeros(6 * 2);
        bytes.Int8(1).Int8(1).Int8(3).Int8(2);
    }
    // White at 0 and 1, opaque, blend mode, colour space not set.
    static void DefaultGradientBytes(StreamBytes& bytes)
    {
        bytes.Float(1).Float(1).Float(1).Float(1).Float(1).Float(1).Float(1).Float(1).Zeros(6 * 16);
        bytes.Int16(0).Int16(65535).Zeros(6 * 2);
        bytes.Int16(0).Int16(65535).Zeros(6 * 2);
        bytes.Int8(0).Int8(0xFF).Int8(2).Int8(2);
    }
    // before 7; the two-key curve; the three-colour gradient; curves [one key, null]; gradients
    // [null]; after 9.
    static Bytes FullStream()
    {
        StreamBytes bytes;
        bytes.Int32(7);
        TwoKeysBytes(bytes);
        ThreeColoursBytes(bytes);
        bytes.Int32(2);
        OneKeyBytes(bytes);
        DefaultCurveBytes(bytes);
        bytes.Int32(1);
        DefaultGradientBytes(bytes);
        bytes.Int32(9);
        return bytes.Take();
    }
    ScriptingObjectPtr NewFull() const
    {
        ScriptingObjectPtr values = New("NativeValues");
        Field<int32_t>(values, "before") = 7;
        Field<int32_t>(values, "after") = 9;
        ScriptingObjectPtr curve = NewWrapper("AnimationCurve");
        SetTwoKeys(NativeOf<FloatCurve>(curve));
        SetReference(values, "curve", curve);
        ScriptingObjectPtr gradient = NewWrapper("Gradient");
        SetThreeColours(NativeOf<Gradient>(gradient));
        SetReference(values, "gradient", gradient);
        ScriptingObjectPtr element = NewWrapper("AnimationCurve");
        const KeyframeTpl<float> key = Key(3.0f, 6.0f, 0, 0, 1, 0.5f, 0.5f);
        NativeOf<FloatCurve>(element).Assign(&key, &key + 1);
        SetReference(values, "curves", WrapperArray("AnimationCurve", {element, ScriptingObjectPtr()}));
        SetReference(values, "gradients", WrapperArray("Gradient", {ScriptingObjectPtr()}));
        return values;
    }

    // The object read as a script's fields through the stored tree, its root named "Base".
    static SafeReadResult TolerantRead(ScriptingObjectPtr object, const StoredTree& stored, const Bytes& bytes)
    {
        ScriptingClassPtr klass = scripting_object_get_class(object);
        return SafeRead(stored, bytes,
                        [&](SafeBinaryRead& transfer)
                        {
                            if (transfer.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, true) == 0)
                                return;
                            TransferScriptingObject(transfer, object, klass, nullptr);
                            transfer.EndTransfer();
                        });
    }
    // An older layout: the curve stored with keys of time and value and its post-infinity only; no
    // gradient; gradients of their mode only; after.
    static StoredTree OlderLayout()
    {
        StoredTree stored;
        stored.Node(0, "NativeValues", "Base", -1)
            .Node(1, "AnimationCurve", "curve", -1, 0, 2)
            .Vector(2, "m_Curve")
            .Node(4, "Keyframe", "data", 8, 0, 3)
            .Node(5, "float", "time", 4)
            .Node(5, "float", "value", 4)
            .Node(2, "int", "m_PostInfinity", 4)
            .Vector(1, "gradients")
            .Node(3, "Gradient", "data", -1, 0, 2)
            .Node(4, "UInt8", "m_Mode", 1)
            .Node(1, "int", "after", 4);
        return stored;
    }
    static void Remap(ScriptingObjectPtr object, TransferInstructionFlags flags, bool writeBack,
                      NativeValuesIDCounter& counter)
    {
        RemapPPtrTransfer transfer(flags, true, writeBack);
        transfer.SetGenerateIDFunctor(&counter);
        TransferScriptingObject(transfer, object, scripting_object_get_class(object), nullptr);
    }

    static Bytes WriteFields(ScriptingObjectPtr object)
    {
        return WriteStream(
            [&](StreamedBinaryWrite& transfer)
            {
                SerializationCache::Data* data = nullptr;
                TransferScriptingObject(transfer, object, scripting_object_get_class(object), data);
            });
    }
};

TEST_F(ManagedNativeValuesTest, Write_GivesEachValuesOwnStream_NullOnesAsTheirDefaults)
{
    EXPECT_EQ(WriteFields(NewFull()), FullStream());

    ScriptingObjectPtr empty = New("NativeValues");
    StreamBytes expected;
    expected.Int32(0);
    DefaultCurveBytes(expected);
    DefaultGradientBytes(expected);
    expected.Int32(0).Int32(0).Int32(0);
    EXPECT_EQ(WriteFields(empty), expected.Take());
    for (const char* field : {"curve", "gradient", "curves", "gradients"})
        EXPECT_FALSE(Reference(empty, field)) << field << ": writing changes no field";
}

TEST_F(ManagedNativeValuesTest, Read_FillsNullFieldsAndElementsWithNewWrappers_AndWritesTheSameBack)
{
    ScriptingObjectPtr values = New("NativeValues");
    const Bytes stream = FullStream();
    const ReadResult result = ReadFields(values, stream);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, stream.size());
    EXPECT_EQ(Field<int32_t>(values, "before"), 7);
    EXPECT_EQ(Field<int32_t>(values, "after"), 9);
    ScriptingObjectPtr curve = Reference(values, "curve");
    ASSERT_EQ(ClassName(curve), "AnimationCurve");
    const FloatCurve& native = NativeOf<FloatCurve>(curve);
    ASSERT_EQ(native.GetKeyCount(), 2);
    EXPECT_EQ(native.GetKey(0), Key(0.25f, 2.0f, 1.0f, -1.0f, 3, 0.25f, 0.75f));
    EXPECT_EQ(native.GetPreInfinity(), kWrapModeLoop);
    EXPECT_EQ(native.GetRotationOrder(), 5);
    ScriptingObjectPtr gradient = Reference(values, "gradient");
    ASSERT_EQ(ClassName(gradient), "Gradient");
    EXPECT_EQ(NativeOf<Gradient>(gradient), ThreeColours());
    ScriptingObjectPtr curves = Reference(values, "curves");
    ASSERT_TRUE(curves);
    ASSERT_EQ(Length(curves), 2u);
    ASSERT_TRUE(Element(curves, 1)) << "the element written as null comes back as a wrapper of defaults";
    EXPECT_EQ(NativeOf<FloatCurve>(Element(curves, 1)).GetKeyCount(), 0);
    ScriptingObjectPtr gradients = Reference(values, "gradients");
    ASSERT_TRUE(gradients);
    ASSERT_EQ(Length(gradients), 1u);
    EXPECT_EQ(NativeOf<Gradient>(Element(gradients, 0)), Gradient());

    EXPECT_EQ(WriteFields(values), stream);
}

TEST_F(ManagedNativeValuesTest, Read_OverwritesHeldWrappers_AndReplacesArraysOfAnotherCount)
{
    ScriptingObjectPtr values = New("NativeValues");
    ScriptingObjectPtr curve = NewWrapper("AnimationCurve");
    SetReference(values, "curve", curve);
    ScriptingObjectPtr kept = NewWrapper("AnimationCurve");
    ScriptingObjectPtr curves = WrapperArray("AnimationCurve", {kept, NewWrapper("AnimationCurve")});
    SetReference(values, "curves", curves);
    ScriptingObjectPtr gradients = WrapperArray("Gradient", {NewWrapper("Gradient"), NewWrapper("Gradient")});
    SetReference(values, "gradients", gradients);

    EXPECT_FALSE(ReadFields(values, FullStream()).outOfBounds);
    EXPECT_EQ(Reference(values, "curve"), curve);
    EXPECT_EQ(NativeOf<FloatCurve>(curve).GetKeyCount(), 2);
    EXPECT_EQ(Reference(values, "curves"), curves) << "the stored count: the same array";
    EXPECT_EQ(Element(curves, 0), kept);
    EXPECT_EQ(NativeOf<FloatCurve>(kept).GetKey(0).time, 3.0f);
    ScriptingObjectPtr newGradients = Reference(values, "gradients");
    EXPECT_NE(newGradients, gradients) << "two held, one stored: a new array";
    ASSERT_EQ(Length(newGradients), 1u);
    EXPECT_TRUE(Element(newGradients, 0));
}

TEST_F(ManagedNativeValuesTest, HostileCounts_FailTheReadWithTheCorruptionError_AndStoreNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(StreamBytes&)> rest;
        bool curveRead;
    };
    const Case cases[] = {
        {"key count", [](StreamBytes& bytes) { bytes.Int32(0x7FFFFFFF).Int32(0); }, false},
        {"negative key count", [](StreamBytes& bytes) { bytes.Int32(-1); }, false},
        {"key count beyond the data", [](StreamBytes& bytes) { bytes.Int32(2).Zeros(40); }, false},
        {"curve count",
         [](StreamBytes& bytes)
         {
             DefaultCurveBytes(bytes);
             DefaultGradientBytes(bytes);
             bytes.Int32(0x10000000).Zeros(16);
         },
         true},
        {"key count of an element",
         [](StreamBytes& bytes)
         {
             DefaultCurveBytes(bytes);
             DefaultGradientBytes(bytes);
             bytes.Int32(1).Int32(0x7FFFFFFF).Zeros(12);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamBytes bytes;
        bytes.Int32(7);
        c.rest(bytes);
        ScriptingObjectPtr values = New("NativeValues");
        Field<int32_t>(values, "after") = 5;
        LogCapture log;
        log.Expect(LogType_Error, "is corrupted!");
        EXPECT_TRUE(ReadFields(values, bytes.Take()).outOfBounds);
        EXPECT_EQ(Field<int32_t>(values, "before"), 7);
        EXPECT_FALSE(Reference(values, "curves"));
        EXPECT_EQ(Field<int32_t>(values, "after"), 5);
        EXPECT_EQ(bool(Reference(values, "curve")), c.curveRead) << "only a curve read whole is stored";
    }
}

// The nodes of a curve and of a gradient named `name` at `level`, as their transfers describe them.
NodeLines CurveNodes(int level, const std::string& name)
{
    const std::string at = std::to_string(level);
    const std::string in = std::to_string(level + 1);
    NodeLines lines = {at + " " + name + ":AnimationCurve -1 0x8000 v2", in + " m_Curve:vector -1 0x8001",
                       std::to_string(level + 2) + " Array:Array -1 0x4001 t1",
                       std::to_string(level + 3) + " size:int 4 0x1",
                       std::to_string(level + 3) + " data:Keyframe 28 0x1 v3"};
    for (const char* member : {"time:float", "value:float", "inSlope:float", "outSlope:float", "weightedMode:int",
                               "inWeight:float", "outWeight:float"})
        lines.push_back(std::to_string(level + 4) + " " + member + " 4 0x1");
    for (const char* member : {"m_PreInfinity", "m_PostInfinity", "m_RotationOrder"})
        lines.push_back(in + " " + member + ":int 4 0x1");
    return lines;
}

NodeLines GradientNodes(int level, const std::string& name)
{
    const std::string in = std::to_string(level + 1);
    NodeLines lines = {std::to_string(level) + " " + name + ":Gradient 164 0x8000 v2"};
    for (int i = 0; i < 8; ++i)
    {
        lines.push_back(in + " key" + std::to_string(i) + ":ColorRGBA 16 0x1");
        for (const char* channel : {"r", "g", "b", "a"})
            lines.push_back(std::to_string(level + 2) + " " + channel + ":float 4 0x1");
    }
    for (const char* times : {"ctime", "atime"})
    {
        for (int i = 0; i < 8; ++i)
            lines.push_back(in + " " + times + std::to_string(i) + ":UInt16 2 0x1");
    }
    for (const char* member : {"m_Mode:UInt8 1 0x1", "m_ColorSpace:SInt8 1 0x1", "m_NumColorKeys:UInt8 1 0x1",
                               "m_NumAlphaKeys:UInt8 1 0x4001"})
        lines.push_back(in + " " + member);
    return lines;
}

TEST_F(ManagedNativeValuesTest, TypeTree_HoldsWhatTheValuesOwnTransfersEmit_SingleAndAsArrayElement)
{
    NodeLines expected = {"0 Base:NativeValues -1 0x8000", "1 before:int 4 0x0"};
    const auto append = [&expected](const NodeLines& lines)
    { expected.insert(expected.end(), lines.begin(), lines.end()); };
    append(CurveNodes(1, "curve"));
    append(GradientNodes(1, "gradient"));
    append({"1 curves:vector -1 0x8000", "2 Array:Array -1 0xc000 t1", "3 size:int 4 0x0"});
    append(CurveNodes(3, "data"));
    append({"1 gradients:vector -1 0x8000", "2 Array:Array -1 0xc000 t1", "3 size:int 4 0x0"});
    append(GradientNodes(3, "data"));
    append({"1 after:int 4 0x0"});

    EXPECT_EQ(TreeOf(FieldClass("NativeValues")), expected);
    EXPECT_EQ(TreeOf(FieldClass("NativeValues"), NewFull()), expected) << "the same from an instance";
}
// A present curve holds what the data has on top of a default curve; an absent gradient keeps its
// wrapper and value; elements come in new wrappers.
TEST_F(ManagedNativeValuesTest, TolerantRead_GivesPresentFieldsTheStoredMembersOverDefaults_AbsentOnesStay)
{
    ScriptingObjectPtr values = NewFull();
    ScriptingObjectPtr curve = Reference(values, "curve");
    ScriptingObjectPtr gradient = Reference(values, "gradient");
    SetReference(values, "gradients", ScriptingObjectPtr());
    const Bytes bytes =
        StreamBytes().Int32(1).Float(0.5f).Float(3.0f).Int32(1).Int32(2).Int8(1).Int8(2).Int32(11).Take();
    const SafeReadResult result = TolerantRead(values, OlderLayout(), bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, bytes.size());

    EXPECT_EQ(Reference(values, "curve"), curve);
    const FloatCurve& native = NativeOf<FloatCurve>(curve);
    ASSERT_EQ(native.GetKeyCount(), 1);
    EXPECT_EQ(native.GetKey(0), KeyframeTpl<float>(0.5f, 3.0f));
    EXPECT_EQ(native.GetPreInfinity(), FloatCurve().GetPreInfinity()) << "not stored: the default, not the held";
    EXPECT_EQ(native.GetPostInfinity(), kWrapModeLoop);
    EXPECT_EQ(native.GetRotationOrder(), 4);
    EXPECT_EQ(Reference(values, "gradient"), gradient);
    EXPECT_EQ(NativeOf<Gradient>(gradient), ThreeColours());
    ScriptingObjectPtr gradients = Reference(values, "gradients");
    ASSERT_TRUE(gradients);
    ASSERT_EQ(Length(gradients), 2u);
    Gradient expected;
    for (int i = 0; i < 2; ++i)
    {
        expected.m_Mode = uint8_t(i + 1);
        EXPECT_EQ(NativeOf<Gradient>(Element(gradients, i)), expected) << i;
    }
    EXPECT_EQ(Field<int32_t>(values, "after"), 11);
}

TEST_F(ManagedNativeValuesTest, TolerantRead_HostileKeyCount_FailsWithTheCorruptionError_AndKeepsTheCurve)
{
    ScriptingObjectPtr values = NewFull();
    ScriptingObjectPtr curve = Reference(values, "curve");
    LogCapture log;
    log.Expect(LogType_Error, "is corrupted!");
    const Bytes bytes = StreamBytes().Int32(0x7FFFFFFF).Float(0.5f).Float(3.0f).Int32(1).Take();
    EXPECT_TRUE(TolerantRead(values, OlderLayout(), bytes).outOfBounds);
    EXPECT_EQ(Reference(values, "curve"), curve);
    EXPECT_EQ(NativeOf<FloatCurve>(curve).GetKeyCount(), 2) << "a corrupt curve is not stored";
}

// Wrappers hold no references: only the full list (while a file is read or written) visits them.
TEST_F(ManagedNativeValuesTest, Remap_AsksForNoReference_WriteBackGivesNullFieldsAndElementsNewWrappers)
{
    struct Case
    {
        const char* name;
        TransferInstructionFlags flags;
        bool writeBack;
        bool filled;
    };
    const Case cases[] = {
        {"references only, write back", kNoTransferInstructionFlags, true, false},
        {"full list, no write back", kTransferFileLocalIds, false, false},
        {"full list, write back", kTransferFileLocalIds, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObjectPtr values = NewFull();
        SetReference(values, "curve", ScriptingObjectPtr());
        ScriptingObjectPtr gradient = Reference(values, "gradient");
        ScriptingObjectPtr curves = Reference(values, "curves");
        ScriptingObjectPtr kept = Element(curves, 0);
        NativeValuesIDCounter counter;
        Remap(values, c.flags, c.writeBack, counter);
        EXPECT_EQ(counter.visits, 0);
        EXPECT_EQ(Reference(values, "gradient"), gradient);
        EXPECT_EQ(NativeOf<Gradient>(gradient), ThreeColours());
        EXPECT_EQ(Reference(values, "curves"), curves);
        EXPECT_EQ(Element(curves, 0), kept);
        EXPECT_EQ(NativeOf<FloatCurve>(kept).GetKey(0).time, 3.0f);
        EXPECT_EQ(bool(Reference(values, "curve")), c.filled);
        EXPECT_EQ(bool(Element(curves, 1)), c.filled);
        if (c.filled)
        {
            EXPECT_EQ(NativeOf<FloatCurve>(Reference(values, "curve")).GetKeyCount(), 0);
            EXPECT_EQ(NativeOf<FloatCurve>(Element(curves, 1)).GetKeyCount(), 0);
        }
    }
}
} // namespace
