#include "Runtime/Export/PlayerPrefs/PlayerPrefs.bindings.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using ManagedText = ScriptingBackendNativeStringPtrOpaque*;

core::string TextOf(ManagedText text)
{
    Marshalling::StringMarshaller marshaller(text);
    return marshaller.GetString();
}

unsigned char PlayerPrefs_CUSTOM_TrySetInt(ManagedText key, int value)
{
    OXLEN_SCRIPTING_GUARD("TrySetInt");
    return PlayerPrefs::SetInt(TextOf(key), value);
}

unsigned char PlayerPrefs_CUSTOM_TrySetFloat(ManagedText key, float value)
{
    OXLEN_SCRIPTING_GUARD("TrySetFloat");
    return PlayerPrefs::SetFloat(TextOf(key), value);
}

unsigned char PlayerPrefs_CUSTOM_TrySetSetString(ManagedText key, ManagedText value)
{
    OXLEN_SCRIPTING_GUARD("TrySetSetString");
    return PlayerPrefs::SetString(TextOf(key), TextOf(value));
}

int PlayerPrefs_CUSTOM_GetInt(ManagedText key, int defaultValue)
{
    OXLEN_SCRIPTING_GUARD("GetInt");
    return PlayerPrefs::GetInt(TextOf(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ManagedText key, float defaultValue)
{
    OXLEN_SCRIPTING_GUARD("GetFloat");
    return PlayerPrefs::GetFloat(TextOf(key), defaultValue);
}

ManagedText PlayerPrefs_CUSTOM_GetString(ManagedText key, ManagedText defaultValue)
{
    OXLEN_SCRIPTING_GUARD("GetString");
    const core::string value = PlayerPrefs::GetString(TextOf(key), TextOf(defaultValue));
    return scripting_string_new(value.c_str(), unsigned(value.size())).GetBackendPointer();
}

unsigned char PlayerPrefs_CUSTOM_HasKey(ManagedText key)
{
    OXLEN_SCRIPTING_GUARD("HasKey");
    return PlayerPrefs::HasKey(TextOf(key));
}

void PlayerPrefs_CUSTOM_DeleteKey(ManagedText key)
{
    OXLEN_SCRIPTING_GUARD("DeleteKey");
    PlayerPrefs::DeleteKey(TextOf(key));
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    OXLEN_SCRIPTING_GUARD("DeleteAll");
    PlayerPrefs::DeleteAllWithCallback();
}

void PlayerPrefs_CUSTOM_Save()
{
    OXLEN_SCRIPTING_GUARD("Save");
    PlayerPrefs::Sync();
}

#define OXLEN_PLAYER_PREFS_CALL(member)                                                                                \
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerPrefs::" #member, PlayerPrefs_CUSTOM_##member)
const InternalCallEntry kPlayerPrefsBindings[] = {
    OXLEN_PLAYER_PREFS_CALL(TrySetInt), OXLEN_PLAYER_PREFS_CALL(TrySetFloat), OXLEN_PLAYER_PREFS_CALL(TrySetSetString),
    OXLEN_PLAYER_PREFS_CALL(GetInt),    OXLEN_PLAYER_PREFS_CALL(GetFloat),    OXLEN_PLAYER_PREFS_CALL(GetString),
    OXLEN_PLAYER_PREFS_CALL(HasKey),    OXLEN_PLAYER_PREFS_CALL(DeleteKey),   OXLEN_PLAYER_PREFS_CALL(DeleteAll),
    OXLEN_PLAYER_PREFS_CALL(Save),
};
#undef OXLEN_PLAYER_PREFS_CALL
} // namespace

InternalCallTable GetPlayerPrefsBindings()
{
    return MakeInternalCallTable(kPlayerPrefsBindings);
}
