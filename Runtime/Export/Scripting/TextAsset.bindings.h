#pragma once
// The internal calls of the script class OxlenEngine.TextAsset: its payload as bytes, a preview of
// it, its address and size, and text assets created from scripts.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetTextAssetBindings();
