#pragma once
// Name paths of transforms: "A/B/C" names game objects from a starting transform down, ".." the
// parent, a leading "/" a root game object, and the empty path the start itself. Names compare
// exactly, case-sensitive. Main thread.
#include "Runtime/Core/Containers/String.h"

class Transform;

// The names from below `root` down to `transform`, joined by "/"; the whole chain from the topmost
// transform when `root` is null or not above it; empty when transform is root.
core::string CalculateTransformPath(const Transform& transform, const Transform* root);
// `name` alone into an empty path, else "/" and `name` appended.
void AppendTransformPath(core::string& path, const char* name);
// Null when nothing matches or the search nests more than 2000 calls deep. With activeOnly the
// first component only matches children whose game objects are active; siblings of equal names
// are all tried.
Transform* FindRelativeTransformWithPath(Transform& start, const char* path, bool activeOnly);
// Starts at the active game objects (tagged ones first); with a leading "/" the first component
// must name a root.
Transform* FindActiveTransformWithPath(const char* path);
// The first transform named `name` in depth-first pre-order over start and its subtree.
Transform* FindTransformWithName(Transform* start, const char* name);
