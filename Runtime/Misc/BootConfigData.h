#pragma once
// The boot configuration store: keys in insertion order, each with zero or more text values.
// It is filled before the engine's allocators exist, so every entry lives on the C heap. Beside
// the list an index (KeyIndex) finds keys by name and by position, and the list keeps its tail,
// so that reading and querying n keys takes time in proportion to n.
#include <cstddef>

namespace BootConfig
{
class KeyIndex;
struct KeySlot;

class Data
{
public:
    // Each entry is one C-heap block: the entry, then its NUL-terminated text.
    struct ValueEntry
    {
        ValueEntry* next;
        const char* text;
    };

    struct KeyEntry
    {
        KeyEntry* next;
        ValueEntry* values; // null when the key has no value
        const char* name;
    };

    constexpr Data() = default;
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    void RemoveAll();

    // Each Init form empties the configuration first and applies the command line last.
    void Init(const char* const* argv, int argc);
    void InitFromString(const char* const* argv, int argc, const char* text);
    // False, with the configuration left as it was, when the file cannot be opened or read.
    bool InitFromFile(const char* const* argv, int argc, const char* path);

    // Keys compare ASCII case-insensitively; a null key is never present.
    bool HasKey(const char* key) const;
    const char* GetValue(const char* key, int index) const;
    int GetValueCount(const char* key) const;
    const char* GetKey(int index) const;
    int GetKeyCount() const;

    // A null key does nothing; a missing key is created at the end; a null value adds no value.
    void Append(const char* key, const char* value);
    void Append(const char* key, size_t keyLength, const char* value, size_t valueLength);
    // As Append, but the key's earlier values are removed first.
    void Set(const char* key, const char* value);
    void Set(const char* key, size_t keyLength, const char* value, size_t valueLength);

    // Writes one "key=value" line per value; an empty configuration deletes the file instead.
    bool SaveToFile(const char* path) const;

private:
    KeySlot* FindKey(const char* key) const;
    KeySlot& FindOrAddKey(const char* key, size_t keyLength);

    KeyEntry* m_FirstKey = nullptr;
    KeyEntry* m_LastKey = nullptr;
    // Made with the first key, deleted with the last.
    KeyIndex* m_Index = nullptr;
};
} // namespace BootConfig
