#pragma once
// Property lists, in the platform's XML and binary forms, read into and written from the platform
// objects: dictionaries, arrays, strings, data, numbers (booleans as "c", integers as "q", reals as
// "d") and dates (as "d" numbers: seconds since 2001-01-01 UTC). Reading refuses input larger than
// kMaxPropertyListSize, nested deeper than kMaxPropertyListDepth, or with text that is not UTF-8.
// Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Apple/AppleObject.h"

namespace apple
{
constexpr size_t kMaxPropertyListSize = 64u << 20;
constexpr int kMaxPropertyListDepth = 128;

enum class PropertyListFormat
{
    kXML,
    kBinary,
};

// Null on failure, with the reason in `error`.
Ref<Object> ReadPropertyList(const void* bytes, size_t size, std::string& error);
Ref<Object> ReadPropertyListFile(const char* path, std::string& error);

// Sets and bundles have no property-list form: false for a tree that holds one.
bool WritePropertyList(const Object& root, PropertyListFormat format, std::vector<uint8_t>& bytes, std::string& error);
// Writes a new file beside the path and renames it over the path, so a reader sees the old or the
// new list, never a part.
bool WritePropertyListFile(const char* path, const Object& root, PropertyListFormat format, std::string& error);
} // namespace apple
