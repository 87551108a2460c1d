#pragma once
// Small helpers for script classes made with the builder: a field of an object read or written by
// name, and a managed string's text (its UTF-16 units taken as single bytes; "null" for none).
#include <cstdint>
#include <string>

#include "Platform/Natrun/NatrunExports.h"

namespace natrunfields
{
template <typename T>
T FieldOf(NatrunObject* object, const char* name)
{
    T value{};
    natrun_field_get_value(object, natrun_class_get_field_from_name(natrun_object_get_class(object), name), &value);
    return value;
}

template <typename T>
void SetFieldOf(NatrunObject* object, const char* name, T value)
{
    natrun_field_set_value(object, natrun_class_get_field_from_name(natrun_object_get_class(object), name), &value);
}

inline NatrunObject* ObjectFieldOf(NatrunObject* object, const char* name)
{
    return natrun_field_get_value_object(natrun_class_get_field_from_name(natrun_object_get_class(object), name),
                                         object);
}

inline std::string Utf8(NatrunObject* object)
{
    NatrunString* string = reinterpret_cast<NatrunString*>(object);
    if (string == nullptr)
        return "null";
    std::string text;
    const uint16_t* chars = natrun_string_chars(string);
    for (int i = 0; i < natrun_string_length(string); ++i)
        text.push_back(static_cast<char>(chars[i]));
    return text;
}
} // namespace natrunfields
