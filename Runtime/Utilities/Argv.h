#pragma once
// The process's command line, kept for option queries.
//
// Grammar: an argument starting with "-" is an option; its name is the rest after one "-", or after
// two when it starts with "--", and matches a wanted name over its whole length ignoring ASCII case.
// The arguments after an option up to the next one are its values; "-" alone and "-" followed by a
// digit are values (negative numbers), not options that end the list. Only the first occurrence of
// an option counts.
//
// Written on the main thread during start-up and only read afterwards; no lock.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

// Keeps the host's argument vector (not copied: it must outlive the process's use of it), derives the
// run-mode flags and applies the diagnostic switches. Calling it again replaces everything.
void SetupArgv(int argc, const char** argv);

int GetArgc();
const char** GetArgv();

bool HasARGV(const char* name);
// The values of the first occurrence of the option, under kMemTempAlloc; empty when it is absent or
// has none.
dynamic_array<core::string> GetValuesForARGV(const char* name);
// The first of those values, or "".
core::string GetFirstValueForARGV(const char* name);
// argv[index] when it counts as a value, else null.
const char* GetValueFromCommandLine(int index, const char** argv);
// Logs the error that the option refused one of its values, saying what it expected; the caller
// ignores the value.
void ReportRefusedCommandLineValue(const char* name, const char* value, const char* expected);

bool IsBatchmode();
void SetIsBatchmode(bool batchmode);
bool IsNoGraphics();
bool IsTestRun();
bool IsAutomated();
// The headless option, batch mode without graphics, or the boot configuration's "headless" key.
bool IsHeadless();
// Nobody controls an automated run, a batch-mode run or a test run.
bool IsHumanControllingUs();
// Always false in the player.
bool HumanLaunchedViaCommandLine();
bool IsBuildingBuiltinResources();
bool IsBuildingAnyResources();

// Appends "-<name>" and its first value, if any, for each option of the null-terminated list that is on
// the command line and not yet among `arguments` (as "-<name>" or "--<name>", ignoring case).
void AppendRelaunchArguments(dynamic_array<core::string>& arguments, const char* const* optionNames);
// The same for the options that must survive a relaunch of the player: none today.
void AppendPersistentRelaunchArguments(dynamic_array<core::string>& arguments);
