#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include <cstring>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/SettingsBundleDefaults.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
apple::UserDefaults* s_Store = nullptr;

apple::UserDefaults& Store()
{
    return s_Store != nullptr ? *s_Store : apple::UserDefaults::GetStandard();
}

std::string StoreKey(const core::string& key)
{
    return GetPreferencesKey(key).c_str();
}

// The number stored under the key; null for none or a value of another kind.
apple::Ref<apple::Number> StoredNumber(const core::string& key)
{
    const apple::Ref<apple::Object> value = Store().GetValue(StoreKey(key));
    return apple::Ref<apple::Number>(apple::DynamicCast<apple::Number>(value.Get()));
}
} // namespace

core::string GetPreferencesKey(const core::string& key)
{
    core::string result(key);
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i] == '@')
            result[i] = '_';
    return result;
}

void PlayerPrefs::Init()
{
    const std::string settings = apple::Bundle::GetMain()->GetPathForResource("Settings", "bundle");
    if (settings.empty())
        return;
    const apple::Ref<apple::Dictionary> defaults = apple::Dictionary::Create();
    ReadSettingsBundleDefaults(settings, *defaults);
    if (defaults->GetCount() != 0)
        Store().RegisterDefaults(*defaults);
}

bool PlayerPrefs::SetInt(const core::string& key, int value)
{
    Store().SetInt(StoreKey(key), value);
    return true;
}

bool PlayerPrefs::SetFloat(const core::string& key, float value)
{
    Store().SetFloat(StoreKey(key), value);
    return true;
}

bool PlayerPrefs::SetString(const core::string& key, const core::string& value)
{
    Store().SetString(StoreKey(key), value.c_str());
    return true;
}

int PlayerPrefs::GetInt(const core::string& key, int defaultValue)
{
    const apple::Ref<apple::Number> number = StoredNumber(key);
    // The integer and char type codes; a float stored under the key is no integer.
    const bool isInteger = number && number->GetTypeCode()[0] != '\0' &&
                           strchr("cCiIsSlLqQ", number->GetTypeCode()[0]) != nullptr;
    return isInteger ? number->GetIntValue() : defaultValue;
}

float PlayerPrefs::GetFloat(const core::string& key, float defaultValue)
{
    const apple::Ref<apple::Number> number = StoredNumber(key);
    const bool isReal =
        number && (strcmp(number->GetTypeCode(), "f") == 0 || strcmp(number->GetTypeCode(), "d") == 0);
    return isReal ? number->GetFloatValue() : defaultValue;
}

core::string PlayerPrefs::GetString(const core::string& key, const core::string& defaultValue)
{
    const apple::Ref<apple::Object> value = Store().GetValue(StoreKey(key));
    const apple::String* text = apple::DynamicCast<apple::String>(value.Get());
    return text != nullptr ? core::string(text->GetUTF8().c_str(), text->GetUTF8().size()) : defaultValue;
}

bool PlayerPrefs::HasKey(const core::string& key)
{
    return bool(Store().GetValue(StoreKey(key)));
}

void PlayerPrefs::DeleteKey(const core::string& key)
{
    Store().RemoveObject(StoreKey(key));
}

void PlayerPrefs::DeleteAll()
{
    // Every key the store answers; removing a registered one leaves its default, as it should.
    const apple::Ref<apple::Dictionary> all = Store().GetDictionaryRepresentation();
    for (const std::string& key : all->GetKeys())
        Store().RemoveObject(key);
}

void PlayerPrefs::DeleteAllWithCallback()
{
    GetDeleteAllCallback().Invoke(false);
    DeleteAll();
    GetDeleteAllCallback().Invoke(true);
    Sync();
}

void PlayerPrefs::Sync()
{
    std::string error;
    if (!Store().Synchronize(error))
        ErrorStringMsg("PlayerPrefs: the preferences could not be written: %s", error.c_str());
}

CallbackArray1<bool>& PlayerPrefs::GetDeleteAllCallback()
{
    static CallbackArray1<bool> s_DeleteAllCallback;
    return s_DeleteAllCallback;
}

void PlayerPrefs::SetStore(apple::UserDefaults* store)
{
    s_Store = store;
}
