#pragma once
// The source file that the log messages of game objects and components name.
inline constexpr char kGameObjectLogSource[] = "./Runtime/BaseClasses/GameObject";
