#include "Runtime/Utilities/DiagnosticSwitch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
constexpr char kVariablePrefix[] = "gDiag";
constexpr size_t kVariablePrefixLength = sizeof(kVariablePrefix) - 1;

bool ArgumentLess(const DiagnosticSwitch* a, const DiagnosticSwitch* b)
{
    return strcmp(a->GetCommandLineArgument(), b->GetCommandLineArgument()) < 0;
}
} // namespace

DiagnosticSwitch::DiagnosticSwitch(const char* variableName, const char* commandLineArgument, const char* description,
                                   const char* owningModule, uint32_t flags)
    : m_Name(strncmp(variableName, kVariablePrefix, kVariablePrefixLength) == 0 ? variableName + kVariablePrefixLength
                                                                                : variableName),
      m_CommandLineArgument(commandLineArgument), m_Description(description), m_OwningModule(owningModule),
      m_Flags(static_cast<SwitchFlags>(flags)), m_Next(GetFirstSwitchRef())
{
    GetFirstSwitchRef() = this;
}

void DiagnosticSwitch::ReportRefusedValue(const char* value, const char* expected, const char* used) const
{
    ErrorStringMsg("Diagnostic switch '%s' refused the value '%s' (expected %s); using %s", m_CommandLineArgument,
                   value, expected, used);
}

DiagnosticSwitch*& DiagnosticSwitch::GetFirstSwitchRef()
{
    static DiagnosticSwitch* s_First = nullptr;
    return s_First;
}

void DiagnosticSwitch::ReadSwitchesFromCommandLine(int argc, const char** argv)
{
    size_t count = 0;
    for (DiagnosticSwitch* s = GetFirstSwitchRef(); s != nullptr; s = s->m_Next)
        ++count;
    if (count == 0 || argc <= 0)
        return;

    // The system heap: this runs before the engine's allocators exist.
    DiagnosticSwitch** sorted = static_cast<DiagnosticSwitch**>(malloc(count * sizeof(DiagnosticSwitch*)));
    if (sorted == nullptr)
        return;
    size_t index = 0;
    for (DiagnosticSwitch* s = GetFirstSwitchRef(); s != nullptr; s = s->m_Next)
        sorted[index++] = s;
    std::sort(sorted, sorted + count, ArgumentLess);

    for (int j = 0; j < argc; ++j)
    {
        const char* argument = argv[j];
        if (argument == nullptr)
            continue;
        DiagnosticSwitch** found = std::lower_bound(sorted, sorted + count, argument,
                                                    [](const DiagnosticSwitch* s, const char* text)
                                                    { return strcmp(s->GetCommandLineArgument(), text) < 0; });
        if (found == sorted + count || strcmp((*found)->GetCommandLineArgument(), argument) != 0)
            continue;
        // The value is not consumed: it may itself be a switch.
        (*found)->SetValueFromString(j + 1 < argc ? GetValueFromCommandLine(j + 1, argv) : nullptr);
    }
    free(sorted);
}
