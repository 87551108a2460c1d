#pragma once
// The engine's managed assembly and namespaces. The namespaces are listed in the order in which the
// managed class of a native type is searched for (FindScriptingClassForClassName).
constexpr const char* kEngineAssemblyName = "OxlenEngine.dll";
constexpr const char* kEngineNameSpace = "OxlenEngine";
constexpr const char* kEngineAudioNameSpace = "OxlenEngine.Audio";
constexpr const char* kEngineDirectorNameSpace = "OxlenEngine.Playables";
constexpr const char* kEngineDirectorAudioNameSpace = "OxlenEngine.Playables.Audio";
constexpr const char* kEngine2DNameSpace = "OxlenEngine.Q2D";
constexpr const char* kEngineAINameSpace = "OxlenEngine.AI";
constexpr const char* kEngineProfilingNameSpace = "OxlenEngine.Profiling";
constexpr const char* kEngineVRNameSpace = "OxlenEngine.XR";
constexpr const char* kEngineRenderingNameSpace = "OxlenEngine.Rendering";
constexpr const char* kEngineExperimentalRenderingNameSpace = "OxlenEngine.Experimental.Rendering";
constexpr const char* kEngineAnimationsNameSpace = "OxlenEngine.Animations";
constexpr const char* kEngineTilemapNameSpace = "OxlenEngine.Tilemaps";
constexpr const char* kEditorExperimental2DNameSpace = "OxlenEngine.Experimental.Q2D";
constexpr const char* kEngineVideoNameSpace = "OxlenEngine.Video";
constexpr const char* kEngineVFXNameSpace = "OxlenEngine.VFX";
