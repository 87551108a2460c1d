#pragma once
// A directory of its own for a test's files, made with mkdtemp and removed with its content.
#include <cstdlib>
#include <ftw.h>
#include <stdio.h>
#include <string>

#include <gtest/gtest.h>

class TemporaryDirectory
{
public:
    TemporaryDirectory()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/platkit-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
        EXPECT_FALSE(m_Path.empty()) << "mkdtemp failed";
    }

    ~TemporaryDirectory()
    {
        if (!m_Path.empty())
            nftw(m_Path.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    }

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const char* name) const { return m_Path + "/" + name; }

private:
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

    std::string m_Path;
};
