#pragma once
// What the host says about the first scene once it has loaded: its path, build index and counts,
// then the tree below its roots, each game object with its components (scripts by class name).
class OxlenScene;

void PrintLoadedScene(OxlenScene& scene);
