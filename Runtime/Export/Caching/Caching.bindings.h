#pragma once
// The internal calls of the script classes OxlenEngine.Cache (one bundle cache by its handle) and
// OxlenEngine.Caching (the caching system, acting on the current cache where one cache is meant):
// Runtime/Misc/CachingManager.h, through CacheWrapper and CachingManagerWrapper.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetCachingBindings();
