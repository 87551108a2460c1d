#pragma once
// Diagnostic switches: named, typed troubleshooting settings that need no special build. Each
// switch is a global gDiag<Name> object declared beside the code that reads it; constructing it at
// load time links it into one global list. The command line sets a switch by its exact argument
// ("-diag-...", one dash, exact case), applied once by SetupArgv before anything reads the switches.
//
// Values are plain fields: they change only at start-up (and, for switches flagged so, from script
// code on the main thread), so readers on any thread read them without a lock.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class DiagnosticSwitch
{
public:
    enum SwitchFlags : uint32_t
    {
        kNoFlags = 0,
        // Script code may change the value at run time.
        kCanChangeAtRuntime = 1,
    };

    DiagnosticSwitch(const DiagnosticSwitch&) = delete;
    DiagnosticSwitch& operator=(const DiagnosticSwitch&) = delete;

    // The command-line value that follows the switch's argument, or null when none does.
    virtual void SetValueFromString(const char* value) = 0;
    virtual bool IsModified() const = 0;
    virtual void Reset() = 0;
    // "<name>: <value> (default <default>)".
    virtual core::string ReportSwitchState() const = 0;

    // The variable name without its "gDiag" prefix.
    const char* GetName() const { return m_Name; }
    const char* GetCommandLineArgument() const { return m_CommandLineArgument; }
    const char* GetDescription() const { return m_Description; }
    const char* GetOwningModule() const { return m_OwningModule; }
    SwitchFlags GetFlags() const { return m_Flags; }
    // The switch constructed before this one.
    DiagnosticSwitch* GetNext() const { return m_Next; }

    // The head of the list of every switch, newest first. Usable during static initialisation.
    static DiagnosticSwitch*& GetFirstSwitchRef();

    // For each argument that equals a switch's argument, passes the next argument when it counts as a
    // value, else null. Called by SetupArgv only.
    static void ReadSwitchesFromCommandLine(int argc, const char** argv);

protected:
    // The texts are borrowed for the life of the process.
    DiagnosticSwitch(const char* variableName, const char* commandLineArgument, const char* description,
                     const char* owningModule, uint32_t flags);
    // Switches live until the process ends and are never unlinked.
    ~DiagnosticSwitch() = default;

    // Logs the error that the switch refused the command-line value, what it takes instead and the
    // value that it keeps.
    void ReportRefusedValue(const char* value, const char* expected, const char* used) const;

private:
    const char* m_Name;
    const char* m_CommandLineArgument;
    const char* m_Description;
    const char* m_OwningModule;
    SwitchFlags m_Flags;
    DiagnosticSwitch* m_Next;
};
