#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/Tests/BootConfigDescribe.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using testing::HasSubstr;

namespace
{
class BootConfigFile : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "bootconfig-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }

    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        BootConfig::GetGlobalConfig().RemoveAll();
    }

    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }

    std::string Write(const char* name, const std::string& contents) const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string m_Folder;
};

TEST_F(BootConfigFile, ReadsTheFileThenAppliesTheCommandLine)
{
    const std::string path = Write("boot.config", "a = 1\r\nb = 2\r\nb = 3\r\n");
    const char* arguments[] = {"-b", "9", "-c"};
    BootConfig::Data data;
    ASSERT_TRUE(data.InitFromFile(arguments, 3, path.c_str()));
    EXPECT_EQ(Describe(data), "'a':['1']; 'b':['9']; 'c':[]");
}

TEST_F(BootConfigFile, MissingFileFailsAndChangesNothing)
{
    BootConfig::Data data;
    data.Append("keep", "1");
    const char* arguments[] = {"-x"};
    EXPECT_FALSE(data.InitFromFile(arguments, 1, PathOf("absent.config").c_str()));
    EXPECT_EQ(Describe(data), "'keep':['1']");
}

TEST_F(BootConfigFile, UnreadableFileFailsWithAnErrorAndChangesNothing)
{
    BootConfig::Data data;
    data.Append("keep", "1");
    testing::internal::CaptureStdout();
    const bool read = data.InitFromFile(nullptr, 0, m_Folder.c_str()); // a directory opens but cannot be read
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(read);
    EXPECT_THAT(log, HasSubstr(m_Folder));
    EXPECT_EQ(Describe(data), "'keep':['1']");
}

TEST_F(BootConfigFile, FileWithoutASizeFailsAndChangesNothing)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "a=1\n", 4), 4); // so the first read does not wait
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    BootConfig::Data data;
    data.Append("keep", "1");
    testing::internal::CaptureStdout();
    const bool read = data.InitFromFile(nullptr, 0, path.c_str());
    testing::internal::GetCapturedStdout();
    close(ends[0]);
    close(ends[1]);
    EXPECT_FALSE(read);
    EXPECT_EQ(Describe(data), "'keep':['1']");
}

TEST_F(BootConfigFile, NulByteEndsTheTextWithAWarningNamingPathAndOffset)
{
    const std::string path = Write("boot.config", std::string("a=1\nb=2\0c=3\n", 12));
    const char* arguments[] = {"-x"};
    BootConfig::Data data;
    testing::internal::CaptureStdout();
    const bool read = data.InitFromFile(arguments, 1, path.c_str());
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read);
    EXPECT_EQ(Describe(data), "'a':['1']; 'b':['2']; 'x':[]");
    EXPECT_THAT(log, HasSubstr(path));
    EXPECT_THAT(log, HasSubstr("offset 7"));
}

TEST_F(BootConfigFile, TextFileLogsNothing)
{
    const std::string path = Write("boot.config", "a=1\n");
    BootConfig::Data data;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(data.InitFromFile(nullptr, 0, path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(BootConfigFile, EmptyFileGivesAnEmptyConfiguration)
{
    const std::string path = Write("boot.config", "");
    BootConfig::Data data;
    data.Append("stale", "1");
    EXPECT_TRUE(data.InitFromFile(nullptr, 0, path.c_str()));
    EXPECT_EQ(data.GetKeyCount(), 0);
}

// Sizes around the 2000-byte stack buffer, where the terminator decides stack or heap.
TEST_F(BootConfigFile, FilesOfAnySizeAreReadWhole)
{
    for (size_t size : {1997u, 1998u, 1999u, 2000u, 2001u, 65536u})
    {
        SCOPED_TRACE(size);
        const std::string value(size - 2, 'v');
        const std::string path = Write("boot.config", "k=" + value);
        BootConfig::Data data;
        ASSERT_TRUE(data.InitFromFile(nullptr, 0, path.c_str()));
        ASSERT_NE(data.GetValue("k", 0), nullptr);
        EXPECT_EQ(data.GetValue("k", 0), value);
    }
}

TEST_F(BootConfigFile, LargeFileKeepsEveryLine)
{
    std::string contents;
    for (int i = 0; i < 500; ++i)
        contents += "key" + std::to_string(i) + " = value" + std::to_string(i) + "\n";
    ASSERT_GT(contents.size(), 2000u);
    const std::string path = Write("boot.config", contents);
    BootConfig::Data data;
    ASSERT_TRUE(data.InitFromFile(nullptr, 0, path.c_str()));
    EXPECT_EQ(data.GetKeyCount(), 500);
    EXPECT_STREQ(data.GetValue("key0", 0), "value0");
    EXPECT_STREQ(data.GetValue("key499", 0), "value499");
}

// Linear in the number of keys and values: with a walk of the key list per line this takes minutes.
TEST_F(BootConfigFile, HundredsOfThousandsOfKeysKeepTheirOrderSpellingAndValues)
{
    constexpr int kKeys = 200000;
    constexpr int kRepeats = 100000;
    std::string contents;
    for (int i = 0; i < kKeys; ++i)
        contents += "key-" + std::to_string(i) + "=first" + std::to_string(i) + "\n";
    for (int i = 0; i < kKeys; ++i)
        contents += "KEY-" + std::to_string(i) + " = second" + std::to_string(i) + "\n";
    for (int i = 0; i < kRepeats; ++i)
        contents += "repeated=" + std::to_string(i) + "\n";
    const std::string path = Write("boot.config", contents);
    const char* arguments[] = {"-key-7", "replaced"};
    BootConfig::Data data;
    ASSERT_TRUE(data.InitFromFile(arguments, 2, path.c_str()));

    ASSERT_EQ(data.GetKeyCount(), kKeys + 1);
    for (int i = 0; i < kKeys; ++i)
    {
        const std::string key = "key-" + std::to_string(i);
        ASSERT_EQ(data.GetKey(i), key);
        if (i == 7)
            continue;
        ASSERT_EQ(data.GetValueCount(key.c_str()), 2) << key;
        ASSERT_EQ(data.GetValue(key.c_str(), 0), "first" + std::to_string(i));
        ASSERT_EQ(data.GetValue(("Key-" + std::to_string(i)).c_str(), 1), "second" + std::to_string(i));
    }
    EXPECT_STREQ(data.GetKey(kKeys), "repeated");
    EXPECT_EQ(data.GetValueCount("repeated"), kRepeats);
    EXPECT_STREQ(data.GetValue("REPEATED", 0), "0");
    EXPECT_STREQ(data.GetValue("REPEATED", kRepeats - 1), "99999");
    EXPECT_EQ(data.GetValueCount("key-7"), 1);
    EXPECT_STREQ(data.GetValue("key-7", 0), "replaced");
    EXPECT_FALSE(data.HasKey("key-200000"));
}

TEST_F(BootConfigFile, SaveWritesOneLinePerValueAndReadsBack)
{
    BootConfig::Data data;
    data.Append("a", "1");
    data.Append("a", "2");
    data.Append("bare", nullptr);
    data.Append("", "e");
    data.Append("empty", "");
    const std::string path = PathOf("saved.config");
    ASSERT_TRUE(data.SaveToFile(path.c_str()));
    EXPECT_EQ(Read(path), "a=1\na=2\nbare=\n=e\nempty=\n");

    BootConfig::Data reread;
    ASSERT_TRUE(reread.InitFromFile(nullptr, 0, path.c_str()));
    EXPECT_EQ(Describe(reread), "'a':['1','2']; 'bare':['']; '':['e']; 'empty':['']");
}

TEST_F(BootConfigFile, SavingAnEmptyConfigurationDeletesTheFile)
{
    const std::string path = Write("boot.config", "a=1\n");
    BootConfig::Data data;
    EXPECT_TRUE(data.SaveToFile(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(data.SaveToFile(path.c_str()));
}

TEST_F(BootConfigFile, SaveFailsWhenTheFileCannotBeCreated)
{
    BootConfig::Data data;
    data.Append("a", "1");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(data.SaveToFile(PathOf("missing/boot.config").c_str()));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("missing/boot.config"));
}

TEST_F(BootConfigFile, SaveFailsWhenWritingFails)
{
    BootConfig::Data data;
    data.Append("a", "1");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(data.SaveToFile("/dev/full"));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("/dev/full"));
}

TEST_F(BootConfigFile, FormattedPathReadsIntoTheGlobalConfiguration)
{
    std::filesystem::create_directory(PathOf("Data"));
    Write("Data/boot.config", "job-worker-count=4\n");
    const char* arguments[] = {"-headless"};
    ASSERT_TRUE(
        BootConfig::InitFromFileFormatted(arguments, 1, "%s/%s/%s", m_Folder.c_str(), "Data", BootConfig::kFilename));
    EXPECT_EQ(Describe(BootConfig::GetGlobalConfig()), "'job-worker-count':['4']; 'headless':[]");
}

TEST_F(BootConfigFile, FormattedPathToAMissingFileFails)
{
    BootConfig::GetGlobalConfig().Append("keep", "1");
    EXPECT_FALSE(BootConfig::InitFromFileFormatted(nullptr, 0, "%s/%s", m_Folder.c_str(), "absent"));
    EXPECT_TRUE(BootConfig::HasKey("keep"));
}
} // namespace
