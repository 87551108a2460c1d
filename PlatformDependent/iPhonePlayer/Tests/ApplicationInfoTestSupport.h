#pragma once
// Shared by the tests of the application's facts: a bundle folder with an information dictionary
// and, when asked, an embedded provisioning profile wrapped in envelope bytes as the signing tools
// write them.
#include <string>

#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/Tests/AppleTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

// The signed envelope around a profile's property list: binary bytes before and after it.
inline std::string WrapInProfileEnvelope(const std::string& plist)
{
    const std::string before("0\x82\x1d\x3a\x06\x09*\x86H\x86\xf7\r\x01\x07\x02\xa0\x00\xff", 18);
    const std::string after("\xa0\x82\x0b\x00\x30\x82\x05\x00\x00\xfe", 10);
    return before + plist + after;
}

class TestApplicationBundle
{
public:
    // Info.plist holds the dictionary's entries (XML between <dict> and </dict>).
    explicit TestApplicationBundle(const std::string& infoEntries)
    {
        WriteAppleTestFile(m_Folder.Path("Info.plist"), AppleTestPlist("<dict>" + infoEntries + "</dict>"));
    }
    // The profile's property list entries, in an envelope.
    void AddProfile(const std::string& profileEntries)
    {
        AddProfileBytes(WrapInProfileEnvelope(AppleTestPlist("<dict>" + profileEntries + "</dict>")));
    }
    void AddProfileBytes(const std::string& bytes)
    {
        WriteAppleTestFile(m_Folder.Path("embedded.mobileprovision"), bytes);
    }
    apple::Ref<apple::Bundle> Open() const { return apple::Bundle::Open(m_Folder.Path().c_str()); }
    std::string Path() const { return m_Folder.Path(); }

private:
    TemporaryDirectory m_Folder;
};
