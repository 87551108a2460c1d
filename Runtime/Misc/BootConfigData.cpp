#include "Runtime/Misc/BootConfigData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BootConfigKeyIndex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace BootConfig
{
static_assert(offsetof(Data::KeyEntry, next) == 0);
static_assert(offsetof(Data::KeyEntry, values) == sizeof(void*));
static_assert(offsetof(Data::KeyEntry, name) == 2 * sizeof(void*));
static_assert(offsetof(Data::ValueEntry, next) == 0);
static_assert(offsetof(Data::ValueEntry, text) == sizeof(void*));

namespace
{
// Files whose text and terminator fit below this size are read into a stack buffer.
constexpr size_t kStackBufferSize = 2000;

// One C-heap block: an entry header of headerSize bytes, then a NUL-terminated copy of the text.
char* AllocateEntry(size_t headerSize, const char* text, size_t length)
{
    char* block = static_cast<char*>(std::malloc(headerSize + length + 1));
    if (block == nullptr)
    {
        FatalErrorString("Could not allocate memory for the boot configuration");
        std::abort();
    }
    std::memcpy(block + headerSize, text, length);
    block[headerSize + length] = '\0';
    return block;
}

Data::ValueEntry* NewValue(const char* text, size_t length)
{
    char* block = AllocateEntry(sizeof(Data::ValueEntry), text, length);
    Data::ValueEntry* value = reinterpret_cast<Data::ValueEntry*>(block);
    value->next = nullptr;
    value->text = block + sizeof(Data::ValueEntry);
    return value;
}

Data::KeyEntry* NewKey(const char* name, size_t length)
{
    char* block = AllocateEntry(sizeof(Data::KeyEntry), name, length);
    Data::KeyEntry* key = reinterpret_cast<Data::KeyEntry*>(block);
    key->next = nullptr;
    key->values = nullptr;
    key->name = block + sizeof(Data::KeyEntry);
    return key;
}

void FreeValues(Data::ValueEntry* value)
{
    while (value != nullptr)
    {
        Data::ValueEntry* next = value->next;
        std::free(value);
        value = next;
    }
}

// A key ends at its first NUL even inside the given length: stored names are C strings, and the
// index compares names by their length.
size_t KeyLength(const char* key, size_t keyLength)
{
    const void* terminator = std::memchr(key, '\0', keyLength);
    return terminator != nullptr ? static_cast<size_t>(static_cast<const char*>(terminator) - key) : keyLength;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t LengthWithoutTrailingBlanks(const char* begin, const char* end)
{
    while (end != begin && IsBlank(end[-1]))
        --end;
    return static_cast<size_t>(end - begin);
}

bool WriteLine(FILE* file, const char* key, const char* value)
{
    return std::fputs(key, file) >= 0 && std::fputc(kKeyDelim, file) != EOF && std::fputs(value, file) >= 0 &&
           std::fputc(kValueDelim, file) != EOF;
}

// Reads the whole file into the stack buffer when it fits, else into a C-heap block, and
// terminates it. False when the file's size cannot be determined or it cannot be read.
bool ReadWholeFile(FILE* file, char (&stackBuffer)[kStackBufferSize], char*& text, size_t& length)
{
    // A directory opens and reports a huge size, but its first read fails: find out before allocating.
    if (std::fgetc(file) == EOF && std::ferror(file))
        return false;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    if (size < 0)
        return false;
    std::rewind(file);

    const size_t capacity = static_cast<size_t>(size) + 1;
    char* buffer = capacity < kStackBufferSize ? stackBuffer : static_cast<char*>(std::malloc(capacity));
    if (buffer == nullptr)
        return false;
    length = std::fread(buffer, 1, capacity - 1, file);
    if (std::ferror(file))
    {
        if (buffer != stackBuffer)
            std::free(buffer);
        return false;
    }
    buffer[length] = '\0';
    text = buffer;
    return true;
}
} // namespace

Data::~Data()
{
    RemoveAll();
}

void Data::RemoveAll()
{
    while (m_FirstKey != nullptr)
    {
        KeyEntry* next = m_FirstKey->next;
        FreeValues(m_FirstKey->values);
        std::free(m_FirstKey);
        m_FirstKey = next;
    }
    m_LastKey = nullptr;
    OXLEN_DELETE(m_Index, kMemBootstrap);
}

void Data::Init(const char* const* argv, int argc)
{
    RemoveAll();
    SetFromParameters(*this, argv, argc);
}

void Data::InitFromString(const char* const* argv, int argc, const char* text)
{
    RemoveAll();
    const char* cursor = text != nullptr ? text : "";
    for (;;)
    {
        while (IsBlank(*cursor) || IsLineBreak(*cursor))
            ++cursor;
        if (*cursor == '\0')
            break;

        const char* key = cursor;
        while (*cursor != '\0' && *cursor != kKeyDelim && !IsLineBreak(*cursor))
            ++cursor;
        const size_t keyLength = LengthWithoutTrailingBlanks(key, cursor);

        if (*cursor == '\0')
        {
            Append(key, keyLength, nullptr, 0);
            break;
        }
        if (IsLineBreak(*cursor))
        {
            // A line without "=" gives its key one empty value.
            Append(key, keyLength, "", 0);
            ++cursor;
            continue;
        }

        ++cursor;
        while (IsBlank(*cursor))
            ++cursor;
        const char* value = cursor;
        while (*cursor != '\0' && !IsLineBreak(*cursor))
            ++cursor;
        Append(key, keyLength, value, LengthWithoutTrailingBlanks(value, cursor));
        if (*cursor != '\0')
            ++cursor;
    }
    SetFromParameters(*this, argv, argc);
}

bool Data::InitFromFile(const char* const* argv, int argc, const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;

    char stackBuffer[kStackBufferSize];
    char* text = nullptr;
    size_t length = 0;
    const bool read = ReadWholeFile(file, stackBuffer, text, length);
    std::fclose(file);
    if (!read)
    {
        ErrorStringMsg("Could not read boot config file '%s'", path);
        return false;
    }

    // The text ends at its first NUL byte; say so, since whatever follows is silently lost otherwise.
    if (const void* terminator = std::memchr(text, '\0', length))
        WarningStringMsg("Boot config file '%s' has a NUL byte at offset %zu; the rest of the file is ignored", path,
                         static_cast<size_t>(static_cast<const char*>(terminator) - text));

    InitFromString(argv, argc, text);
    if (text != stackBuffer)
        std::free(text);
    return true;
}

KeySlot* Data::FindKey(const char* key) const
{
    return key != nullptr && m_Index != nullptr ? m_Index->Find(key, std::strlen(key)) : nullptr;
}

KeySlot& Data::FindOrAddKey(const char* key, size_t keyLength)
{
    if (m_Index == nullptr)
        m_Index = OXLEN_NEW(KeyIndex, kMemBootstrap)();
    else if (KeySlot* slot = m_Index->Find(key, keyLength))
        return *slot;
    KeyEntry* entry = NewKey(key, keyLength);
    if (m_LastKey != nullptr)
        m_LastKey->next = entry;
    else
        m_FirstKey = entry;
    m_LastKey = entry;
    return m_Index->Add(entry, keyLength);
}

bool Data::HasKey(const char* key) const
{
    return FindKey(key) != nullptr;
}

const char* Data::GetValue(const char* key, int index) const
{
    const KeySlot* slot = FindKey(key);
    if (slot == nullptr || index < 0)
        return nullptr;
    const ValueEntry* value = slot->key->values;
    for (; value != nullptr && index > 0; --index)
        value = value->next;
    return value != nullptr ? value->text : nullptr;
}

int Data::GetValueCount(const char* key) const
{
    const KeySlot* slot = FindKey(key);
    int count = 0;
    for (const ValueEntry* value = slot != nullptr ? slot->key->values : nullptr; value != nullptr; value = value->next)
        ++count;
    return count;
}

const char* Data::GetKey(int index) const
{
    const KeyEntry* entry = m_Index != nullptr ? m_Index->At(index) : nullptr;
    return entry != nullptr ? entry->name : nullptr;
}

int Data::GetKeyCount() const
{
    return m_Index != nullptr ? m_Index->GetCount() : 0;
}

void Data::Append(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Append(key, std::strlen(key), value, value != nullptr ? std::strlen(value) : 0);
}

void Data::Append(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeySlot& slot = FindOrAddKey(key, KeyLength(key, keyLength));
    if (value == nullptr)
        return;
    ValueEntry* entry = NewValue(value, valueLength);
    if (slot.lastValue != nullptr)
        slot.lastValue->next = entry;
    else
        slot.key->values = entry;
    slot.lastValue = entry;
}

void Data::Set(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Set(key, std::strlen(key), value, value != nullptr ? std::strlen(value) : 0);
}

void Data::Set(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeySlot& slot = FindOrAddKey(key, KeyLength(key, keyLength));
    // Copy before freeing: the new value may be one of the values being replaced.
    ValueEntry* replacement = value != nullptr ? NewValue(value, valueLength) : nullptr;
    FreeValues(slot.key->values);
    slot.key->values = replacement;
    slot.lastValue = replacement;
}

bool Data::SaveToFile(const char* path) const
{
    if (m_FirstKey == nullptr)
    {
        std::remove(path);
        return true;
    }

    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
    {
        ErrorStringMsg("Could not write boot config file '%s'", path);
        return false;
    }
    bool written = true;
    for (const KeyEntry* entry = m_FirstKey; entry != nullptr; entry = entry->next)
    {
        if (entry->values == nullptr)
            written = WriteLine(file, entry->name, "") && written;
        for (const ValueEntry* value = entry->values; value != nullptr; value = value->next)
            written = WriteLine(file, entry->name, value->text) && written;
    }
    written = std::fclose(file) == 0 && written;
    if (!written)
        ErrorStringMsg("Could not write boot config file '%s'", path);
    return written;
}
} // namespace BootConfig
