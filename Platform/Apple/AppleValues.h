#pragma once
// The platform's immutable values: UTF-8 strings, numbers that remember the type they were made
// from, and byte buffers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Apple/AppleObject.h"

namespace apple
{
class String : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kString;

    // Null when the bytes are not valid UTF-8, as the platform refuses such text.
    static Ref<String> FromUTF8(std::string_view text);
    // Null for null or invalid text.
    static Ref<String> FromCString(const char* text);

    const std::string& GetUTF8() const { return m_Text; }
    const char* GetCString() const { return m_Text.c_str(); }
    size_t GetLength() const { return m_Text.size(); }

    bool IsEqual(const Object& other) const override;
    size_t Hash() const override;
    std::string Description() const override { return m_Text; }

private:
    explicit String(std::string text) : Object(kKind), m_Text(std::move(text)) {}
    const std::string m_Text;
};

// A number keeps the type it was made from; its type code is the platform's one-character name of
// that type: "c" char (and bool), "i" int, "q" 64-bit integer, "f" float, "d" double.
class Number : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kNumber;

    static Ref<Number> FromBool(bool value);
    static Ref<Number> FromInt(int value);
    static Ref<Number> FromInt64(int64_t value);
    static Ref<Number> FromFloat(float value);
    static Ref<Number> FromDouble(double value);

    const char* GetTypeCode() const { return m_TypeCode; }
    bool IsFloatingPoint() const { return m_TypeCode[0] == 'f' || m_TypeCode[0] == 'd'; }
    bool IsBool() const { return m_IsBool; }

    // Conversions as the platform makes them: floating-point values truncate toward zero and
    // saturate at the target's range.
    bool GetBoolValue() const;
    int GetIntValue() const;
    int64_t GetInt64Value() const;
    float GetFloatValue() const { return static_cast<float>(GetDoubleValue()); }
    double GetDoubleValue() const;

    // Equal when the values are, whatever their types (1 equals 1.0).
    bool IsEqual(const Object& other) const override;
    size_t Hash() const override;
    std::string Description() const override;

private:
    Number(const char* typeCode, int64_t integer, double real, bool isBool);

    const char* const m_TypeCode;
    const int64_t m_Integer;
    const double m_Real;
    const bool m_IsBool;
};

class Data : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kData;

    static Ref<Data> FromBytes(const void* bytes, size_t size);
    // Null when the file cannot be read.
    static Ref<Data> FromFile(const char* path);

    const uint8_t* GetBytes() const { return m_Bytes.data(); }
    size_t GetSize() const { return m_Bytes.size(); }

    bool IsEqual(const Object& other) const override;
    size_t Hash() const override;
    std::string Description() const override;

private:
    explicit Data(std::vector<uint8_t> bytes) : Object(kKind), m_Bytes(std::move(bytes)) {}
    const std::vector<uint8_t> m_Bytes;
};
} // namespace apple
