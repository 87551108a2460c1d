#pragma once
// The runtime's build products that tests inspect or load: the two libraries and the test assembly,
// in the folder that CTest names in OXLEN_NATRUN_FOLDER.
#include <string>

#include "Runtime/Testing/TestEnvironment.h"

inline std::string NatrunBuildFile(const char* name)
{
    return std::string(TestEnvironmentPath("OXLEN_NATRUN_FOLDER")) + "/" + name;
}
