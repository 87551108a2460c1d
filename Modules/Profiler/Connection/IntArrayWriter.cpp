#include "Modules/Profiler/Connection/IntArrayWriter.h"

#include <cstring>

void WriteIntArray(dynamic_array<int>& out, const int* values, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(values[i]);
}

void WriteString(dynamic_array<int>& out, const char* text)
{
    const size_t length = strlen(text);
    const size_t first = out.size();
    const size_t words = length / sizeof(int) + 1;
    for (size_t i = 0; i < words; ++i)
        out.push_back(0);
    memcpy(out.data() + first, text, length + 1);
}
