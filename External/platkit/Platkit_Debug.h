#pragma once
// Whether a debugger traces this process.

namespace OxlenClassic
{
// The answer is cached for one second.
bool Platkit_Debug_IsDebuggerAttached();
} // namespace OxlenClassic
