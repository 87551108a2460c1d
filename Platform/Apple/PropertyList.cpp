#include "Platform/Apple/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <plist/plist.h>
#include <unistd.h>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"

namespace apple
{
namespace
{
struct PlistDeleter
{
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

Ref<Object> FromNode(plist_t node, int depth, std::string& error);

Ref<Object> ArrayFromNode(plist_t node, int depth, std::string& error)
{
    const uint32_t count = plist_array_get_size(node);
    Ref<Array> array = Array::Create(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Ref<Object> item = FromNode(plist_array_get_item(node, i), depth + 1, error);
        if (!item)
            return nullptr;
        array->Add(std::move(item));
    }
    return array;
}

Ref<Object> DictionaryFromNode(plist_t node, int depth, std::string& error)
{
    Ref<Dictionary> dictionary = Dictionary::Create(plist_dict_get_size(node));
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    bool failed = false;
    while (!failed)
    {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        if (value == nullptr)
        {
            free(key);
            break;
        }
        Ref<String> keyString = String::FromCString(key);
        free(key);
        Ref<Object> item = keyString ? FromNode(value, depth + 1, error) : nullptr;
        if (!keyString && error.empty())
            error = "a dictionary key is not UTF-8 text";
        failed = !item;
        if (!failed)
            dictionary->Set(keyString->GetUTF8(), std::move(item));
    }
    free(iterator);
    if (failed)
        return nullptr;
    return dictionary;
}

Ref<Object> FromNode(plist_t node, int depth, std::string& error)
{
    if (depth > kMaxPropertyListDepth)
    {
        error = "the property list is nested too deeply";
        return nullptr;
    }
    switch (plist_get_node_type(node))
    {
        case PLIST_BOOLEAN:
        {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return Number::FromBool(value != 0);
        }
        case PLIST_UINT:
        {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Negative integers are kept in their two's complement.
            return Number::FromInt64(static_cast<int64_t>(value));
        }
        case PLIST_REAL:
        {
            double value = 0;
            plist_get_real_val(node, &value);
            return Number::FromDouble(value);
        }
        case PLIST_DATE:
        {
            int32_t seconds = 0;
            int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return Number::FromDouble(double(seconds) + double(microseconds) / 1e6);
        }
        case PLIST_STRING:
        {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            const std::string_view view(text != nullptr ? text : "", text != nullptr ? length : 0);
            Ref<String> string = String::FromUTF8(view);
            if (!string)
                error = "a string is not UTF-8 text";
            return string;
        }
        case PLIST_DATA:
        {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return Data::FromBytes(bytes, bytes != nullptr ? length : 0);
        }
        case PLIST_UID:
        {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return Number::FromInt64(static_cast<int64_t>(value));
        }
        case PLIST_ARRAY:
            return ArrayFromNode(node, depth, error);
        case PLIST_DICT:
            return DictionaryFromNode(node, depth, error);
        default:
            error = "the property list holds a value of no known kind";
            return nullptr;
    }
}

PlistPtr ToNode(const Object& object, int depth, std::string& error)
{
    if (depth > kMaxPropertyListDepth)
    {
        error = "the objects are nested too deeply for a property list";
        return nullptr;
    }
    switch (object.GetKind())
    {
        case ObjectKind::kString:
            return PlistPtr(plist_new_string(static_cast<const String&>(object).GetCString()));
        case ObjectKind::kNumber:
        {
            const Number& number = static_cast<const Number&>(object);
            if (number.IsBool())
                return PlistPtr(plist_new_bool(number.GetBoolValue()));
            if (number.IsFloatingPoint())
                return PlistPtr(plist_new_real(number.GetDoubleValue()));
            return PlistPtr(plist_new_uint(static_cast<uint64_t>(number.GetInt64Value())));
        }
        case ObjectKind::kData:
        {
            const Data& data = static_cast<const Data&>(object);
            return PlistPtr(plist_new_data(reinterpret_cast<const char*>(data.GetBytes()), data.GetSize()));
        }
        case ObjectKind::kArray:
        {
            const Array& array = static_cast<const Array&>(object);
            PlistPtr node(plist_new_array());
            for (size_t i = 0; i < array.GetCount(); ++i)
            {
                PlistPtr item = ToNode(*array.GetAt(i), depth + 1, error);
                if (!item)
                    return nullptr;
                plist_array_append_item(node.get(), item.release());
            }
            return node;
        }
        case ObjectKind::kDictionary:
        {
            const Dictionary& dictionary = static_cast<const Dictionary&>(object);
            PlistPtr node(plist_new_dict());
            for (const std::string& key : dictionary.GetKeys())
            {
                PlistPtr item = ToNode(*dictionary.Get(key), depth + 1, error);
                if (!item)
                    return nullptr;
                plist_dict_set_item(node.get(), key.c_str(), item.release());
            }
            return node;
        }
        default:
            error = "a " + std::string(object.GetKind() == ObjectKind::kSet ? "set" : "bundle") +
                    " has no property-list form";
            return nullptr;
    }
}
} // namespace

Ref<Object> ReadPropertyList(const void* bytes, size_t size, std::string& error)
{
    error.clear();
    if (bytes == nullptr || size == 0)
    {
        error = "the property list is empty";
        return nullptr;
    }
    if (size > kMaxPropertyListSize)
    {
        error = "the property list is too large";
        return nullptr;
    }
    plist_t root = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(size), &root);
    PlistPtr owner(root);
    if (root == nullptr)
    {
        error = "the data is not a property list";
        return nullptr;
    }
    return FromNode(root, 0, error);
}

Ref<Object> ReadPropertyListFile(const char* path, std::string& error)
{
    Ref<Data> data = Data::FromFile(path);
    if (!data)
    {
        error = std::string("cannot read ") + (path != nullptr ? path : "(null)");
        return nullptr;
    }
    return ReadPropertyList(data->GetBytes(), data->GetSize(), error);
}

bool WritePropertyList(const Object& root, PropertyListFormat format, std::vector<uint8_t>& bytes, std::string& error)
{
    error.clear();
    PlistPtr node = ToNode(root, 0, error);
    if (!node)
        return false;
    char* text = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::kXML)
        plist_to_xml(node.get(), &text, &length);
    else
        plist_to_bin(node.get(), &text, &length);
    if (text == nullptr)
    {
        error = "the property list could not be encoded";
        return false;
    }
    bytes.assign(text, text + length);
    if (format == PropertyListFormat::kXML)
        plist_to_xml_free(text);
    else
        plist_to_bin_free(text);
    return true;
}

bool WritePropertyListFile(const char* path, const Object& root, PropertyListFormat format, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!WritePropertyList(root, format, bytes, error))
        return false;
    const std::string temporary = std::string(path) + ".new";
    FILE* file = fopen(temporary.c_str(), "wb");
    bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        written = fclose(file) == 0 && written;
    if (!written || rename(temporary.c_str(), path) != 0)
    {
        unlink(temporary.c_str());
        error = std::string("cannot write ") + path;
        return false;
    }
    return true;
}
} // namespace apple
