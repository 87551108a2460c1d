#pragma once
// The platform's console log: one line on the standard error stream, prefixed with the process's
// name and id, a line end added when the text has none. Any thread; lines do not interleave.
namespace apple
{
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace apple
