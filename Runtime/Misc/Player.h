#pragma once
// The engine's start sequence, which the host calls in this order: RuntimeInitialize once the boot
// configuration is read (RuntimeInitialize.h), PlayerInitEngineNoGraphics, PlayerInitEngineGraphics
// once the graphics device exists, and PlayerLoadFirstScene. Other subsystems register callbacks
// and initialise lazily on the assumption that the steps run in exactly this order. The reverse
// sequence is PlayerShutdown.h. Main thread only.
#include "Runtime/Core/Containers/String.h"

class AsyncOperation;

inline constexpr char kGlobalGameManagersPath[] = "globalgamemanagers";
inline constexpr char kGlobalGameManagersAssetPath[] = "globalgamemanagers.assets";
inline constexpr char kDefaultResourcePath[] = "Data/oxlen default resources";

// False (with the reason on the console) when the data folder holds no usable global managers.
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationPath);
// Always true.
bool InitializeEngineNoGraphics();
// `batchMode`: no rendering device was selected. False (with the reason on the console) when the
// global managers or their assets cannot be loaded.
bool PlayerInitEngineGraphics(bool batchMode);
// Always true; repeated calls do nothing until CleanupEngineGraphics.
bool InitializeEngineGraphics(bool batchMode);
bool IsEngineGraphicsInitialized();
// For the engine graphics clean-up.
void ClearEngineGraphicsInitialized();
// The first scene's operation with one reference for the caller; null for a synchronous load.
AsyncOperation* PlayerLoadFirstScene(bool async);
AsyncOperation* PlayerStartFirstScene(bool async);

// The application path with "Data" appended, computed on first use.
core::string SelectDataFolder();
void AddPathRemapsForBuiltinResources(const core::string& applicationPath);
// Each pause is offered at most once per process.
void GiveDebuggerChanceToAttachIfRequired();
void GiveManagedDebuggerChanceToAttachIfRequired();
