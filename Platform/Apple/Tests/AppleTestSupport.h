#pragma once
// Shared by the stand-in's tests and those of its users: files written whole and property-list text.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

inline void WriteAppleTestFile(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

inline std::string AppleTestPlist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}
