// A variant of an engine assembly, for the data folder of the tests that meet an engine build whose
// managed side lacks what the engine expects: built as "OxlenEngine.CoreModule.dll" and as
// "OxlenEngine.IMGUIModule.dll" from the stand-in's neutral tables, each without a few names.
//   CoreModule: the player-loop step EarlyUpdate/UpdatePreloading and Application's
//               Internal_ApplicationQuit, both rows of the core class table.
//   IMGUIModule: GUIContent's field m_Image (read by its proxy) and GUIUtility's MarkGUIChanged, a row
//               of the IMGUI class table.
#include <cstring>
#include <string>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunStubAssemblies.h"

namespace
{
const char* const kCoreModuleOmissions[] = {
    "OxlenEngine.PlayerLoop.EarlyUpdate/UpdatePreloading",
    "OxlenEngine.Application::Internal_ApplicationQuit",
};
const char* const kIMGUIModuleOmissions[] = {
    "OxlenEngine.GUIContent::m_Image",
    "OxlenEngine.GUIUtility::MarkGUIChanged",
};
} // namespace

extern "C" __attribute__((visibility("default"))) void NatrunRegisterAssembly(NatrunImage* image)
{
    const std::string fileName = std::string(natrun_image_get_name(image)) + ".dll";
    const natrun::stubs::StubAssembly* assembly = natrun::stubs::FindStubAssembly(fileName.c_str());
    if (assembly == nullptr)
        return;
    natrun::stubs::StubOmissions omissions = {nullptr, 0};
    if (fileName == "OxlenEngine.CoreModule.dll")
        omissions = {kCoreModuleOmissions, sizeof(kCoreModuleOmissions) / sizeof(kCoreModuleOmissions[0])};
    else if (fileName == "OxlenEngine.IMGUIModule.dll")
        omissions = {kIMGUIModuleOmissions, sizeof(kIMGUIModuleOmissions) / sizeof(kIMGUIModuleOmissions[0])};
    natrun::stubs::BuildStubAssembly(image, *assembly, &omissions);
}
