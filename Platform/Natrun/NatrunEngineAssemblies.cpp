// The engine's own managed assemblies, built in: "OxlenEngine.CoreModule.dll" with the base class
// of every engine object's wrapper, and "OxlenEngine.dll". Their classes grow with what the
// engine's code expects of its managed side.
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
void CreateEngineAssemblies(Runtime& runtime)
{
    const CorlibClasses& classes = runtime.classes;
    NatrunImage* core = CreateImage("OxlenEngine.CoreModule", "OxlenEngine.CoreModule.dll");
    NatrunClass* object = CreateClass(core, "OxlenEngine", "Object", classes.object,
                                      kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable);
    AddField(object, "m_CachedPtr", &classes.intPtr->byValue, kNatrunFieldAttributePrivate);
    CreateClass(core, "OxlenEngine", "OxlenException", FindClass(runtime.corlib, "System", "SystemException"),
                kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable);
    CreateImage("OxlenEngine", "OxlenEngine.dll");
}
} // namespace natrun
