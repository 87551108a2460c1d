#pragma once
// The content loader's event lines, printed to the console while the "-diag-content-file-debug"
// switch is on: "CF <file id>: <message>".
#include <cstdint>

bool ContentFileDebugEnabled();
// The file id is 0 once the file is gone.
void ContentFileDebugPrint(uint64_t fileId, const char* format, ...) __attribute__((format(printf, 2, 3)));
