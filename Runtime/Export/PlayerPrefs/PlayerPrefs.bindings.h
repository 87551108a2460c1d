#pragma once
// The native side of the script class OxlenEngine.PlayerPrefs: typed sets and reads, keys, the
// delete-all with its callbacks and Save, over the player preferences (PlayerPrefs.h). Each member
// applies the main-thread guard; managed strings arrive as UTF-8 copies.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetPlayerPrefsBindings();
