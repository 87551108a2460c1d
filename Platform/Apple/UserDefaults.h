#pragma once
// The platform's user-defaults store: an application domain of values the application set, kept in
// a property-list file, and a registration domain of defaults that live in memory only. Reads look
// in the application domain first. The standard store keeps its file at
// "<sandbox home>/Library/Preferences/<bundle identifier>.plist" and reads it on first use; without a
// sandbox home it keeps nothing across runs. Any thread.
#include <mutex>
#include <string>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"

namespace apple
{
class UserDefaults
{
public:
    static UserDefaults& GetStandard();

    // Reads the file when it exists; an unreadable one is logged and the store starts empty. An
    // empty path keeps the store in memory.
    explicit UserDefaults(std::string filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Null when neither domain has the key.
    Ref<Object> GetValue(const std::string& key) const;
    // Null removes the key from the application domain.
    void SetValue(const std::string& key, Ref<Object> value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    // Typed reads as the platform makes them: numbers convert, strings parse as numbers; 0 (false,
    // null) for a missing key or a value of another kind. A number reads as its text.
    int GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    Ref<String> GetString(const std::string& key) const;
    void RemoveObject(const std::string& key);

    // Adds to the registration domain, replacing entries with the same keys.
    void RegisterDefaults(const Dictionary& defaults);
    // Both domains merged, the application's values over the registered ones.
    Ref<Dictionary> GetDictionaryRepresentation() const;
    // Writes the application domain to the file (nothing to do without one); false with the reason.
    bool Synchronize(std::string& error);

private:
    const std::string m_FilePath;
    mutable std::mutex m_Mutex;
    Ref<Dictionary> m_Application;
    Ref<Dictionary> m_Registration;
};
} // namespace apple
