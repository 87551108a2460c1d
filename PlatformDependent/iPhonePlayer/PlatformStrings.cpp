#include "PlatformDependent/iPhonePlayer/PlatformStrings.h"

#include <string_view>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"

core::string MakeString(const apple::String* string)
{
    if (string == nullptr)
        return core::string();
    return core::string(string->GetUTF8().data(), string->GetLength());
}

core::string CreateCppStringFromNSString(const apple::String* string)
{
    return MakeString(string);
}

apple::Ref<apple::String> MakeNSString(core::string_ref text)
{
    apple::Ref<apple::String> string;
    if (text.data() != nullptr && text.size() != 0)
        string = apple::String::FromUTF8(std::string_view(text.data(), text.size()));
    return string ? string : apple::String::FromUTF8("");
}

apple::Ref<apple::String> MakeNSString(const char* text)
{
    return MakeNSString(text != nullptr ? core::string_ref(text) : core::string_ref());
}

apple::Ref<apple::String> MakeNSString(const core::string& text)
{
    return MakeNSString(core::string_ref(text.c_str(), text.size()));
}

apple::Ref<apple::Dictionary> CreateDictWithCapacity(size_t capacity)
{
    return apple::Dictionary::Create(capacity);
}

void AddKeyValuePair(apple::Dictionary& dictionary, const char* key, const char* value)
{
    dictionary.Set(MakeNSString(key)->GetUTF8(), MakeNSString(value));
}
