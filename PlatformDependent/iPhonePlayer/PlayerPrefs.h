#pragma once
// Player preferences: the small key/value store that scripts, the quality settings and analytics
// keep across runs, over the platform's user defaults. Every "@" of a key is stored as "_". A read
// of a missing key or of a value of another kind answers the caller's default. The settings
// bundle's defaults answer like stored values but are never written and survive a delete-all.
// Main thread.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"

namespace apple
{
class UserDefaults;
}

class PlayerPrefs
{
public:
    // Registers the defaults of the main bundle's "Settings.bundle"; nothing without one.
    static void Init();

    // Always true.
    static bool SetInt(const core::string& key, int value);
    static bool SetFloat(const core::string& key, float value);
    static bool SetString(const core::string& key, const core::string& value);
    static int GetInt(const core::string& key, int defaultValue = 0);
    static float GetFloat(const core::string& key, float defaultValue = 0.0f);
    static core::string GetString(const core::string& key, const core::string& defaultValue = core::string());
    // Stored or registered.
    static bool HasKey(const core::string& key);
    static void DeleteKey(const core::string& key);
    // Removes every stored value; registered defaults stay.
    static void DeleteAll();
    // The delete-all callbacks with false, DeleteAll, the callbacks with true, then Sync.
    static void DeleteAllWithCallback();
    // Writes the store to storage; a failure is logged.
    static void Sync();

    static CallbackArray1<bool>& GetDeleteAllCallback();

    // The store the preferences use: the standard user defaults unless another is set (null: the
    // standard one again).
    static void SetStore(apple::UserDefaults* store);
};

// The key as the store keeps it: every "@" replaced by "_".
core::string GetPreferencesKey(const core::string& key);
