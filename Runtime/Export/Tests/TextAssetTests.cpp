#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

namespace
{
using Opaque = ScriptingBackendNativeObjectPtrOpaque;
using BytesCall = ScriptingBackendNativeArrayPtrOpaque*(Opaque*);
using PreviewCall = ScriptingBackendNativeArrayPtrOpaque*(Opaque*, int);
using CreateTextCall = void(Opaque*, ScriptingBackendNativeStringPtrOpaque*);
using DataPtrCall = void*(Opaque*);
using DataSizeCall = int64_t(Opaque*);

class TextAssetTest : public ExportBindingsTest
{
protected:
    TextAsset* MakeText(const std::string& payload)
    {
        TextAsset* asset = Make<TextAsset>();
        asset->SetText(core::string(payload.data(), payload.size()));
        return asset;
    }

    // The bytes of a managed byte array.
    static std::string BytesOf(ScriptingBackendNativeArrayPtrOpaque* array)
    {
        ScriptingArrayPtr bytes(array);
        const size_t length = scripting_array_length_safe(bytes);
        if (length == 0)
            return std::string();
        return std::string(static_cast<const char*>(scripting_array_element_ptr(bytes, 0, 1)), length);
    }

    static std::string Preview(TextAsset* asset, int count)
    {
        ScriptingBackendNativeArrayPtrOpaque* array = nullptr;
        EXPECT_EQ(RunScript(
                      [&] {
                          array = InternalCall<PreviewCall>("OxlenEngine.TextAsset::GetPreviewBytes")(WrapperOf(asset),
                                                                                                      count);
                      }),
                  "");
        EXPECT_NE(array, nullptr);
        return BytesOf(array);
    }
};

TEST_F(TextAssetTest, TheTypeIsRegisteredUnderItsPersistentId)
{
    const Oxlen::Type* type = Oxlen::Type::FindTypeByPersistentTypeID(49);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetName(), "TextAsset");
    EXPECT_TRUE(type->IsDerivedFrom(TypeOf<NamedObject>()));
    EXPECT_TRUE(Make<TextAsset>()->GetText().empty());
}

TEST_F(TextAssetTest, BytesAreTheWholePayloadZeroBytesIncluded)
{
    const std::string payload("head\0\0tail", 10);
    TextAsset* asset = MakeText(payload);
    ScriptingBackendNativeArrayPtrOpaque* bytes = nullptr;
    ScriptingBackendNativeArrayPtrOpaque* empty = nullptr;
    TextAsset* nothing = MakeText("");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      bytes = InternalCall<BytesCall>("OxlenEngine.TextAsset::get_bytes")(WrapperOf(asset));
                      empty = InternalCall<BytesCall>("OxlenEngine.TextAsset::get_bytes")(WrapperOf(nothing));
                  }),
              "");
    EXPECT_EQ(BytesOf(bytes), payload);
    EXPECT_EQ(scripting_class_get_name(scripting_object_get_class(ScriptingObjectPtr(bytes))), std::string("Byte[]"));
    ASSERT_NE(empty, nullptr) << "an empty payload gives an empty array";
    EXPECT_EQ(scripting_array_length_safe(ScriptingArrayPtr(empty)), 0u);
}

TEST_F(TextAssetTest, APreviewIsAtMostTheCountAndANegativeCountIsTheWholePayload)
{
    TextAsset* asset = MakeText("preview me");
    EXPECT_EQ(Preview(asset, 0), "");
    EXPECT_EQ(Preview(asset, 3), "pre");
    EXPECT_EQ(Preview(asset, 100), "preview me");
    EXPECT_EQ(Preview(asset, -1), "preview me");
}

TEST_F(TextAssetTest, TheDataPointerAndSizeAreThePayloads)
{
    TextAsset* asset = MakeText(std::string("a\0b", 3));
    void* data = nullptr;
    int64_t size = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      data = InternalCall<DataPtrCall>("OxlenEngine.TextAsset::GetDataPtr")(WrapperOf(asset));
                      size = InternalCall<DataSizeCall>("OxlenEngine.TextAsset::GetDataSize")(WrapperOf(asset));
                  }),
              "");
    EXPECT_EQ(data, asset->GetText().data());
    EXPECT_EQ(size, 3);
}

TEST_F(TextAssetTest, AnAssetCreatedFromAScriptStringKeepsItsUtf8Bytes)
{
    ScriptingObjectPtr managed = scripting_object_new(CoreClass("TextAsset"));
    ScriptingObjectPtr unset = scripting_object_new(CoreClass("TextAsset"));
    auto create = InternalCall<CreateTextCall>("OxlenEngine.TextAsset::Internal_CreateInstance");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      create(managed.GetBackendPointer(), ManagedString("gr\xC3\xBC\xC3\x9F"
                                                                        "e"));
                      create(unset.GetBackendPointer(), nullptr);
                  }),
              "");
    auto* asset = static_cast<TextAsset*>(Scripting::GetCachedPtrFromScriptingWrapper(managed));
    ASSERT_NE(asset, nullptr);
    EXPECT_NE(asset->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(asset->GetInstanceID()), asset);
    EXPECT_EQ(std::string(asset->GetText().c_str(), asset->GetText().size()), "gr\xC3\xBC\xC3\x9F"
                                                                              "e");
    EXPECT_EQ(WrapperOf(asset), managed.GetBackendPointer());
    auto* empty = static_cast<TextAsset*>(Scripting::GetCachedPtrFromScriptingWrapper(unset));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetText().empty()) << "a null string gives an empty payload";
}

TEST_F(TextAssetTest, ANullOrDestroyedAssetRaisesANullReference)
{
    TextAsset* asset = MakeText("gone");
    NatrunObject* wrapper = WrapperOf(asset);
    DestroyObjectHighLevel(asset);
    EXPECT_EQ(RunScript([&] { InternalCall<BytesCall>("OxlenEngine.TextAsset::get_bytes")(wrapper); }),
              "System.NullReferenceException: ");
    EXPECT_EQ(RunScript([&] { InternalCall<PreviewCall>("OxlenEngine.TextAsset::GetPreviewBytes")(nullptr, 1); }),
              "System.NullReferenceException: ");
    EXPECT_EQ(RunScript([&] { InternalCall<DataSizeCall>("OxlenEngine.TextAsset::GetDataSize")(wrapper); }),
              "System.NullReferenceException: ");
    EXPECT_EQ(RunScript(
                  [&] {
                      InternalCall<CreateTextCall>("OxlenEngine.TextAsset::Internal_CreateInstance")(
                          nullptr, ManagedString("x"));
                  }),
              "System.NullReferenceException: ");
}

TEST_F(TextAssetTest, TheStoredPayloadIsItsLengthAndBytesAlignedToFour)
{
    TextAsset* asset = MakeText("abcde");
    asset->SetName("Note");
    const Bytes expected = StreamBytes().Int32(4).Text("Note").Int32(5).Text("abcde").Zeros(3).Take();
    EXPECT_EQ(WriteObject(*asset), expected);

    TextAsset* copy = Make<TextAsset>();
    const ReadResult result = ReadObject(*copy, expected);
    EXPECT_EQ(result.end, expected.size()) << "the stream is aligned for the next field";
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(std::string(copy->GetText().c_str()), "abcde");
    EXPECT_STREQ(copy->GetName(), "Note");
}

TEST_F(TextAssetTest, ThePayloadsTreeNodeIsAnInternalString)
{
    TextAsset* asset = MakeText("x");
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, asset, int(sizeof(TextAsset)));
    asset->VirtualRedirectTransfer(transfer);
    TypeTreeIterator script = tree.Root().FindChild("m_Script");
    ASSERT_FALSE(script.IsNull());
    EXPECT_EQ(std::string(script.Type().c_str()), "string");
    EXPECT_EQ(script.GetNode()->m_MetaFlag & 0x4000001u, 0x4000001u);
}
} // namespace
