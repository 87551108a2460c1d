// The write-barrier check on a runtime started in strict-barrier mode: stores that skipped the
// barrier are found and reported, everything else is left alone.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Scripting/WriteBarrierValidation.h"
#include "Runtime/Testing/LogCapture.h"

using namespace NatrunBinding;

namespace
{
constexpr char kReportPrefix[] = "##otp:";

std::string PointerText(const char* format, const void* a, const void* b, const void* c = nullptr)
{
    char text[200];
    snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The report line of a verification, and the strings of its array.
struct Report
{
    std::string line;
    std::vector<std::string> missing;
    std::vector<std::string> console;
};

Report Verify()
{
    LogCapture log;
    VerifyHeapIfNeeded();
    Report report;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        const size_t at = entry.text.find(kReportPrefix);
        if (at == std::string::npos)
        {
            report.console.push_back(entry.text);
            continue;
        }
        report.line = entry.text.substr(at);
        while (!report.line.empty() && (report.line.back() == '\n' || report.line.back() == '\r'))
            report.line.pop_back();
    }
    rapidjson::Document document;
    if (report.line.empty() || document.Parse(report.line.c_str() + sizeof kReportPrefix - 1).HasParseError())
    {
        ADD_FAILURE() << "no report line parses: " << report.line;
        return report;
    }
    EXPECT_TRUE(document.IsObject());
    auto member = document.MemberBegin();
    EXPECT_EQ(std::string(member->name.GetString()), "type");
    EXPECT_EQ(std::string(member->value.GetString()), "WriteBarriers");
    ++member;
    EXPECT_EQ(std::string(member->name.GetString()), "missingBarriers");
    for (const auto& finding : member->value.GetArray())
        report.missing.push_back(finding.GetString());
    return report;
}

bool Has(const std::vector<std::string>& texts, const std::string& wanted)
{
    for (const std::string& text : texts)
    {
        if (text.find(wanted) != std::string::npos)
            return true;
    }
    return false;
}

bool Mentions(const std::vector<std::string>& texts, const void* pointer)
{
    char text[32];
    snprintf(text, sizeof text, "%p ", pointer);
    return Has(texts, text);
}

class WriteBarrierValidation : public NatrunTest
{
protected:
    // A script class with three references and a number; a leaf class; a class without references.
    void MakeClasses()
    {
        NatrunImage* image = TestImage();
        const NatrunType* object = CorlibType("Object");
        m_Holder = natrunbuild_class_new(image, "Checks", "Holder", nullptr, kNatrunTypeAttributePublic);
        natrunbuild_class_add_field(m_Holder, "raw", object, kNatrunFieldAttributePublic);
        natrunbuild_class_add_field(m_Holder, "overwritten", object, kNatrunFieldAttributePublic);
        natrunbuild_class_add_field(m_Holder, "fixedBlock", object, kNatrunFieldAttributePublic);
        natrunbuild_class_add_field(m_Holder, "self", object, kNatrunFieldAttributePublic);
        natrunbuild_class_add_field(m_Holder, "number", CorlibType("Int64"), kNatrunFieldAttributePublic);
        m_Leaf = natrunbuild_class_new(image, "Checks", "Leaf", nullptr, kNatrunTypeAttributePublic);
        m_Plain = natrunbuild_class_new(image, "Checks", "Plain", nullptr, kNatrunTypeAttributePublic);
        natrunbuild_class_add_field(m_Plain, "bits", CorlibType("Int64"), kNatrunFieldAttributePublic);
    }

    static void** Slot(NatrunObject* object, int index) { return reinterpret_cast<void**>(object) + 2 + index; }

    NatrunClass* m_Holder = nullptr;
    NatrunClass* m_Leaf = nullptr;
    NatrunClass* m_Plain = nullptr;
};

TEST_F(WriteBarrierValidation, FindsStoresThatSkippedTheBarrierAndNothingElse)
{
    ASSERT_TRUE(natrun_gc_has_strict_wbarriers());
    ASSERT_TRUE(GCInstrumentationIsEnabled());
    MakeClasses();
    // What the runtime did before is not this test's business.
    (void)Verify();

    NatrunObject* holder = natrun_object_new(m_Holder);
    NatrunObject* raw = natrun_object_new(m_Leaf);
    NatrunObject* tracked = natrun_object_new(m_Leaf);
    NatrunObject* later = natrun_object_new(m_Leaf);
    NatrunObject* plain = natrun_object_new(m_Plain);
    void* fixedBlock = natrun_gc_alloc_fixed(64);

    *Slot(holder, 0) = raw;
    natrun_gc_wbarrier_set_field(holder, Slot(holder, 1), tracked);
    *Slot(holder, 1) = later;
    // Into a block that is never a target, into the object itself, from an object never scanned.
    *Slot(holder, 2) = fixedBlock;
    *Slot(holder, 3) = Slot(holder, 4);
    *Slot(plain, 0) = raw;
    // A number field is not a reference, whatever it holds.
    *Slot(holder, 4) = tracked;

    const Report report = Verify();
    const std::string missing =
        PointerText("%p looks like a reference to %p, but was not found in tracked references", Slot(holder, 0), raw);
    const std::string mismatch =
        PointerText("%p does not match tracked value (%p!=%p).", Slot(holder, 1), tracked, later);
    EXPECT_EQ(report.missing, (std::vector<std::string>{missing, mismatch}));
    EXPECT_TRUE(Has(report.console, missing + "\n"));
    EXPECT_TRUE(Has(report.console, mismatch + "\n"));
    EXPECT_TRUE(Has(report.console, "In object "));
    EXPECT_TRUE(Has(report.console, "(Checks::Holder) with size 38 at offset 10, allocated at \n"));
    EXPECT_TRUE(Has(report.console, "Points to object "));
    EXPECT_TRUE(Has(report.console, " of type (Checks::Leaf)\n"));
    EXPECT_TRUE(Has(report.console, "checking #0\n"));
    for (int slot : {2, 3, 4})
        EXPECT_FALSE(Mentions(report.missing, Slot(holder, slot))) << slot;
    EXPECT_FALSE(Mentions(report.missing, Slot(plain, 0)));
    natrun_gc_free_fixed(fixedBlock);
}

TEST_F(WriteBarrierValidation, AnEmptyRecordGivesAnEmptyReport)
{
    (void)Verify();
    const Report report = Verify();
    EXPECT_EQ(report.line, "##otp:{\"type\":\"WriteBarriers\",\"missingBarriers\":[]}");
    EXPECT_TRUE(Has(report.console, "with 0 allocations.\n"));
}

// Without the trackers (the runtime not started here) the check stays silent.
TEST(WriteBarrierValidationOff, PrintsAndLogsNothing)
{
    if (GCInstrumentationIsEnabled())
        GTEST_SKIP() << "the runtime was started in this process";
    LogCapture log;
    VerifyHeapIfNeeded();
    EXPECT_TRUE(log.Entries().empty());
}
} // namespace
