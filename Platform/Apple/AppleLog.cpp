#include "Platform/Apple/AppleLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <unistd.h>

extern char* program_invocation_short_name;

namespace apple
{
void Log(const char* format, ...)
{
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(text, sizeof(text), format != nullptr ? format : "(null)", arguments);
    va_end(arguments);
    const bool endsLine = length > 0 && size_t(length) < sizeof(text) && text[length - 1] == '\n';
    // One write per line: stderr is unbuffered, and a single call keeps concurrent lines whole.
    flockfile(stderr);
    fprintf(stderr, "%s[%d] %s%s", program_invocation_short_name, int(getpid()), text, endsLine ? "" : "\n");
    funlockfile(stderr);
}
} // namespace apple
