// Older field names: tables that own or borrow their strings, lookups, and the global table filled
// for a class and the classes derived from it.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Serialize/AllowNameConversions.h"

namespace
{
std::set<std::string> OlderNames(const AllowNameConversions* table, const char* typeName, const char* fieldName)
{
    std::set<std::string> names;
    if (const AllowNameConversions::OldNames* found = GetAllowNameConversions(table, typeName, fieldName))
        names.insert(found->begin(), found->end());
    return names;
}

TEST(AllowNameConversions, KeepsEachOlderNameOnceByTypeAndField)
{
    for (bool ownsStrings : {false, true})
    {
        AllowNameConversions table(ownsStrings);
        std::string older = "elements";
        RegisterAllowNameConversion(table, "AvatarMask", older.c_str(), "m_Elements");
        // Equal text at another address is the same name.
        std::string again = "elements";
        RegisterAllowNameConversion(table, "AvatarMask", again.c_str(), "m_Elements");
        RegisterAllowNameConversion(table, "AvatarMask", "m_Parts", "m_Elements");
        RegisterAllowNameConversion(table, "Other", "x", "m_Elements");
        EXPECT_EQ(OlderNames(&table, "AvatarMask", "m_Elements"), (std::set<std::string>{"elements", "m_Parts"}));
        EXPECT_EQ(OlderNames(&table, "Other", "m_Elements"), std::set<std::string>{"x"});
        EXPECT_EQ(GetAllowNameConversions(&table, "AvatarMask", "m_Other"), nullptr);
        EXPECT_EQ(GetAllowNameConversions(&table, "Mask", "m_Elements"), nullptr);
    }
    EXPECT_EQ(GetAllowNameConversions(nullptr, "AvatarMask", "m_Elements"), nullptr);
}

TEST_F(BaseClassesTest, DerivedTypesGetTheOlderNameUnderEveryClassThatIsNotAbstract)
{
    RegisterAllowNameConversionInDerivedTypes("TestAbstractBase", "old", "m_New");
    RegisterAllowNameConversionInDerivedTypes("NoSuchClass", "old", "m_New");
    const AllowNameConversions* global = GetGlobalAllowNameConversions();
    for (const char* name : {"TestShape", "TestCircle", "TestBox"})
        EXPECT_EQ(OlderNames(global, name, "m_New"), std::set<std::string>{"old"}) << name;
    for (const char* name : {"TestAbstractBase", "TestStandalone", "NoSuchClass"})
        EXPECT_EQ(GetAllowNameConversions(global, name, "m_New"), nullptr) << name;
}
} // namespace
