#include "Platform/Apple/UserDefaults.h"

#include <cstdlib>

#include "Platform/Apple/AppleLog.h"
#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/FileManager.h"
#include "Platform/Apple/PropertyList.h"

namespace apple
{
namespace
{
std::string StandardFilePath()
{
    const FileManager& files = FileManager::GetDefault();
    const std::string home = files.GetSandboxHome();
    if (home.empty())
        return std::string();
    const std::string folder = home + "/Library/Preferences";
    if (!files.CreateDirectory(folder.c_str(), true))
        return std::string();
    const String* identifier = Bundle::GetMain()->GetBundleIdentifier();
    const bool named = identifier != nullptr && identifier->GetLength() != 0 &&
                       identifier->GetUTF8().find('/') == std::string::npos && identifier->GetUTF8()[0] != '.';
    return folder + "/" + (named ? identifier->GetUTF8() : std::string("application")) + ".plist";
}
} // namespace

UserDefaults& UserDefaults::GetStandard()
{
    static UserDefaults defaults(StandardFilePath());
    return defaults;
}

UserDefaults::UserDefaults(std::string filePath)
    : m_FilePath(std::move(filePath)), m_Application(Dictionary::Create()), m_Registration(Dictionary::Create())
{
    if (m_FilePath.empty() || !FileManager::GetDefault().FileExists(m_FilePath.c_str()))
        return;
    std::string error;
    Ref<Object> stored = ReadPropertyListFile(m_FilePath.c_str(), error);
    if (Dictionary* dictionary = DynamicCast<Dictionary>(stored.Get()))
        m_Application->AddEntries(*dictionary);
    else
        Log("user defaults: ignoring %s: %s", m_FilePath.c_str(), error.empty() ? "not a dictionary" : error.c_str());
}

Ref<Object> UserDefaults::GetValue(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Object* value = m_Application->Get(key);
    return Ref<Object>(value != nullptr ? value : m_Registration->Get(key));
}

void UserDefaults::SetValue(const std::string& key, Ref<Object> value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Application->Set(key, std::move(value));
}

void UserDefaults::SetInt(const std::string& key, int value)
{
    SetValue(key, Number::FromInt(value));
}

void UserDefaults::SetFloat(const std::string& key, float value)
{
    SetValue(key, Number::FromFloat(value));
}

void UserDefaults::SetBool(const std::string& key, bool value)
{
    SetValue(key, Number::FromBool(value));
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    // Text that is not UTF-8 has no platform string: the key is removed, as a null value does.
    SetValue(key, String::FromUTF8(value));
}

int UserDefaults::GetInt(const std::string& key) const
{
    const Ref<Object> value = GetValue(key);
    if (const Number* number = DynamicCast<Number>(value.Get()))
        return number->GetIntValue();
    if (const String* string = DynamicCast<String>(value.Get()))
        return int(strtol(string->GetCString(), nullptr, 10));
    return 0;
}

float UserDefaults::GetFloat(const std::string& key) const
{
    const Ref<Object> value = GetValue(key);
    if (const Number* number = DynamicCast<Number>(value.Get()))
        return number->GetFloatValue();
    if (const String* string = DynamicCast<String>(value.Get()))
        return strtof(string->GetCString(), nullptr);
    return 0.0f;
}

bool UserDefaults::GetBool(const std::string& key) const
{
    const Ref<Object> value = GetValue(key);
    if (const Number* number = DynamicCast<Number>(value.Get()))
        return number->GetBoolValue();
    if (const String* string = DynamicCast<String>(value.Get()))
    {
        const std::string& text = string->GetUTF8();
        return text == "YES" || text == "yes" || text == "true" || strtol(text.c_str(), nullptr, 10) != 0;
    }
    return false;
}

Ref<String> UserDefaults::GetString(const std::string& key) const
{
    const Ref<Object> value = GetValue(key);
    if (String* string = DynamicCast<String>(value.Get()))
        return Ref<String>(string);
    if (const Number* number = DynamicCast<Number>(value.Get()))
        return String::FromUTF8(number->Description());
    return nullptr;
}

void UserDefaults::RemoveObject(const std::string& key)
{
    SetValue(key, nullptr);
}

void UserDefaults::RegisterDefaults(const Dictionary& defaults)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Registration->AddEntries(defaults);
}

Ref<Dictionary> UserDefaults::GetDictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Ref<Dictionary> merged = Dictionary::Create();
    merged->AddEntries(*m_Registration);
    merged->AddEntries(*m_Application);
    return merged;
}

bool UserDefaults::Synchronize(std::string& error)
{
    error.clear();
    if (m_FilePath.empty())
        return true;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return WritePropertyListFile(m_FilePath.c_str(), *m_Application, PropertyListFormat::kBinary, error);
}
} // namespace apple
