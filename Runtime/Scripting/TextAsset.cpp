#include "Runtime/Scripting/TextAsset.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(TextAsset, 49);

namespace
{
// Internal, with the 0x4000000 flag of a payload of raw bytes.
constexpr TransferMetaFlags kScriptMetaFlags = TransferMetaFlags(kMetaInternal | 0x4000000u);

ScriptingArrayPtr NewByteArray(const char* bytes, size_t count)
{
    ScriptingArrayPtr array = scripting_array_new(GetCommonScriptingClasses().byte, 1, count);
    if (count != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes, count);
    return array;
}
} // namespace

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Script(kMemString) {}

void TextAsset::SetText(const core::string& text)
{
    m_Script.assign(text.data(), text.size());
}

ScriptingArrayPtr TextAsset::GetBytes() const
{
    return NewByteArray(m_Script.data(), m_Script.size());
}

ScriptingArrayPtr TextAsset::GetPreviewBytes(size_t maxBytes) const
{
    return NewByteArray(m_Script.data(), std::min(maxBytes, m_Script.size()));
}

TextAsset* TextAsset::Internal_CreateInstance(ScriptingObjectPtr self, const core::string& text)
{
    Object* object = Object::Produce(TypeOf<TextAsset>(), TypeOf<TextAsset>(), 0, kMemBaseObject, kCreateRegistered);
    auto* asset = static_cast<TextAsset*>(object);
    if (asset == nullptr)
        return nullptr;
    asset->Reset();
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    Scripting::ConnectScriptingWrapperToObject(self, asset);
    asset->SetText(text);
    return asset;
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The payload holds no object references.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        transfer.Transfer(m_Script, "m_Script", kScriptMetaFlags);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
