#include "Platform/Apple/AppleValues.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include <utf8.h>

namespace apple
{
namespace
{
template <typename Integer>
Integer Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (value >= double(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}
} // namespace

Ref<String> String::FromUTF8(std::string_view text)
{
    if (!utf8::is_valid(text.begin(), text.end()))
        return nullptr;
    return Ref<String>::Adopt(new String(std::string(text)));
}

Ref<String> String::FromCString(const char* text)
{
    return text != nullptr ? FromUTF8(text) : nullptr;
}

bool String::IsEqual(const Object& other) const
{
    const String* string = DynamicCast<String>(&other);
    return string != nullptr && string->m_Text == m_Text;
}

size_t String::Hash() const
{
    return std::hash<std::string>()(m_Text);
}

Number::Number(const char* typeCode, int64_t integer, double real, bool isBool)
    : Object(kKind), m_TypeCode(typeCode), m_Integer(integer), m_Real(real), m_IsBool(isBool)
{
}

Ref<Number> Number::FromBool(bool value)
{
    return Ref<Number>::Adopt(new Number("c", value ? 1 : 0, value ? 1.0 : 0.0, true));
}

Ref<Number> Number::FromInt(int value)
{
    return Ref<Number>::Adopt(new Number("i", value, double(value), false));
}

Ref<Number> Number::FromInt64(int64_t value)
{
    return Ref<Number>::Adopt(new Number("q", value, double(value), false));
}

Ref<Number> Number::FromFloat(float value)
{
    return Ref<Number>::Adopt(new Number("f", 0, double(value), false));
}

Ref<Number> Number::FromDouble(double value)
{
    return Ref<Number>::Adopt(new Number("d", 0, value, false));
}

bool Number::GetBoolValue() const
{
    return IsFloatingPoint() ? m_Real != 0.0 : m_Integer != 0;
}

int Number::GetIntValue() const
{
    if (IsFloatingPoint())
        return Saturate<int>(m_Real);
    // The platform keeps the low bits of a wider integer.
    return static_cast<int>(static_cast<uint32_t>(m_Integer));
}

int64_t Number::GetInt64Value() const
{
    return IsFloatingPoint() ? Saturate<int64_t>(m_Real) : m_Integer;
}

double Number::GetDoubleValue() const
{
    return IsFloatingPoint() ? m_Real : double(m_Integer);
}

bool Number::IsEqual(const Object& other) const
{
    const Number* number = DynamicCast<Number>(&other);
    if (number == nullptr)
        return false;
    if (!IsFloatingPoint() && !number->IsFloatingPoint())
        return m_Integer == number->m_Integer;
    // Not-a-number equals itself here, so that a collection finds its own members.
    const double mine = GetDoubleValue();
    const double theirs = number->GetDoubleValue();
    return mine == theirs || (std::isnan(mine) && std::isnan(theirs));
}

size_t Number::Hash() const
{
    return std::hash<double>()(GetDoubleValue());
}

std::string Number::Description() const
{
    char text[40];
    if (IsFloatingPoint())
        snprintf(text, sizeof(text), "%.17g", m_Real);
    else
        snprintf(text, sizeof(text), "%lld", static_cast<long long>(m_Integer));
    return text;
}

Ref<Data> Data::FromBytes(const void* bytes, size_t size)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    return Ref<Data>::Adopt(new Data(size != 0 ? std::vector<uint8_t>(begin, begin + size) : std::vector<uint8_t>()));
}

Ref<Data> Data::FromFile(const char* path)
{
    FILE* file = path != nullptr ? fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) != 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed)
        return nullptr;
    return Ref<Data>::Adopt(new Data(std::move(bytes)));
}

bool Data::IsEqual(const Object& other) const
{
    const Data* data = DynamicCast<Data>(&other);
    return data != nullptr && data->m_Bytes == m_Bytes;
}

size_t Data::Hash() const
{
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(m_Bytes.data()), m_Bytes.size()));
}

std::string Data::Description() const
{
    char text[40];
    snprintf(text, sizeof(text), "<%zu bytes>", m_Bytes.size());
    return text;
}
} // namespace apple
