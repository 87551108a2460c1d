#pragma once
// The source file that the game-object utilities' log messages name.
inline constexpr char kGameObjectUtilityLogSource[] = "./Runtime/Misc/GameObjectUtility";
