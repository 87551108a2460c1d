// A plug-in that calls a function nothing defines: opened with lazy binding it would load and fail
// only at the call.
extern "C" void OxlenTestPluginFunctionNobodyDefines();

extern "C" __attribute__((visibility("default"))) void UnresolvedPluginEntry()
{
    OxlenTestPluginFunctionNobodyDefines();
}
