#pragma once
// The internal calls of the script class Oxlen.Content.ContentNamespace, over the registry of
// content namespaces (Runtime/Misc/ContentNamespace.h).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetContentNamespaceBindings();
