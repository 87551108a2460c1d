#pragma once
// Conversions between the engine's UTF-8 strings and the platform's string objects, and the small
// dictionary helpers the web-request transport builds its headers with. Any thread.
#include <cstddef>

#include "Platform/Apple/AppleObject.h"
#include "Runtime/Core/Containers/String.h"

namespace apple
{
class Dictionary;
class String;
} // namespace apple

// A copy of the text; the empty string for none.
core::string MakeString(const apple::String* string);
core::string CreateCppStringFromNSString(const apple::String* string);

// A platform string of the UTF-8 text; the empty platform string for null, empty or invalid text.
apple::Ref<apple::String> MakeNSString(const char* text);
apple::Ref<apple::String> MakeNSString(const core::string& text);
apple::Ref<apple::String> MakeNSString(core::string_ref text);

apple::Ref<apple::Dictionary> CreateDictWithCapacity(size_t capacity);
// dictionary[key] = value, both from UTF-8; null or invalid text counts as empty.
void AddKeyValuePair(apple::Dictionary& dictionary, const char* key, const char* value);
