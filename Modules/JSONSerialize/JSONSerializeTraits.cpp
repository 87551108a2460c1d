#include "Modules/JSONSerialize/JSONSerializeTraits.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
constexpr int kHash128Version = 2;
constexpr int kHash128ByteCount = 16;

const char* ByteMemberName(int index, char (&name)[24])
{
    snprintf(name, sizeof(name), "bytes[%d]", index);
    return name;
}
} // namespace

void JSONSerializeTraits<const char*>::Transfer(const char* const& text, JSONWrite& transfer)
{
    transfer.TransferStringToCurrentNode(text);
}

void JSONSerializeTraits<DateTime>::Transfer(DateTime& data, JSONWrite& transfer)
{
    core::string text(kMemTempAlloc);
    data.ToISO8601DateTimeString(text, -1);
    transfer.TransferStringToCurrentNode(text.c_str());
}

void JSONSerializeTraits<DateTime>::Transfer(DateTime& data, JSONRead& transfer)
{
    const char* text = transfer.GetCurrentNodeString();
    if (text != nullptr)
        data = DateTime::FromISO8601DateTimeString(core::string(text, kMemTempAlloc));
}

void JSONSerializeTraits<Hash128>::Transfer(Hash128& data, JSONWrite& transfer)
{
    transfer.SetVersion(kHash128Version);
    char digits[kHash128StringSize];
    Hash128ToString(data, digits);
    const char* text = digits;
    transfer.Transfer(text, "Hash");
}

void JSONSerializeTraits<Hash128>::Transfer(Hash128& data, JSONRead& transfer)
{
    transfer.SetVersion(kHash128Version);
    if (transfer.IsOldVersion(1))
    {
        for (int i = 0; i < kHash128ByteCount; ++i)
        {
            char name[24];
            transfer.Transfer(data.bytes[i], ByteMemberName(i, name));
        }
        return;
    }
    core::string digits(kMemTempAlloc);
    transfer.Transfer(digits, "Hash");
    if (transfer.DidReadLastProperty())
        data = StringToHash128(digits.c_str(), digits.size());
}
