// Which fields of a class get commands, and how the commands nest.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

namespace
{
constexpr TransferRequestSignature kRead{kTransferTypeStreamedBinaryRead, false};

// A list as words: field names ("name/n" with n nested commands, "name!" with the by-reference mark,
// "name#hex" with meta flags), "<before>" and "<after>" for the callback commands.
std::vector<std::string> Describe(const SerializationCommandList& commands)
{
    std::vector<std::string> words;
    for (const SerializationCommand& command : commands)
    {
        if (command.type == kSerializationCommandBeforeSerialization)
        {
            words.push_back("<before>");
            continue;
        }
        if (command.type == kSerializationCommandAfterDeserialization)
        {
            words.push_back("<after>");
            continue;
        }
        const StaticTransferFieldInfo& info = command.arguments.staticInfo;
        std::string word = info.name;
        if (info.nestedCommandCount != 0)
            word += "/" + std::to_string(info.nestedCommandCount);
        if (info.byReference)
            word += "!";
        if (info.metaFlags != 0)
        {
            char flags[16];
            snprintf(flags, sizeof(flags), "#%x", unsigned(info.metaFlags));
            word += flags;
        }
        words.push_back(word);
    }
    return words;
}

class SerializationCommandQueueBuilderTest : public ManagedFieldsTest
{
protected:
    // The list of the signature, built with the raw reader's functions.
    static SerializationCommandQueueBuilder Build(const char* name, TransferRequestSignature signature = kRead)
    {
        SerializationCommandQueueBuilder builder;
        BuildSerializationCommandQueueFor({FieldClass(name), GetCoreScriptingClassesPtr(), 0, signature,
                                           GetScriptingTraitsForTransferType(kTransferTypeStreamedBinaryRead)},
                                          builder, false, nullptr);
        return builder;
    }
};
} // namespace

TEST_F(SerializationCommandQueueBuilderTest, FieldSelectionAndNesting)
{
    struct Case
    {
        const char* name;
        TransferRequestSignature signature;
        std::vector<std::string> expected;
    };
    const TransferRequestSignature referencesOnly{kTransferTypeStreamedBinaryRead, true};
    const TransferRequestSignature remapFull{kTransferTypeRemapPPtr, false};
    const TransferRequestSignature remapReferences{kTransferTypeRemapPPtr, true};
    const Case cases[] = {
        // Private without the attribute, static, init-only, not-serialized and dotted fields are left out.
        {"Values",
         kRead,
         {"flag#100", "count", "speed", "label", "position", "big", "small", "letter#2000000", "precise", "last"}},
        {"DerivedFields", kRead, {"first", "second"}},
        {"Holder", kRead, {"before", "inner/5", "a", "deep/2", "x", "y", "b", "after"}},
        // Arrays of arrays and lists of lists give none.
        {"Collections",
         kRead,
         {"numbers", "steps", "names", "items/1", "value", "points/2", "x", "y", "objects", "target"}},
        {"Collections", referencesOnly, {"objects", "target"}},
        {"Values", referencesOnly, {}},
        {"FixedHolder", kRead, {"data/1", "values#8000000", "after"}},
        {"Refs", kRead, {"<before>", "value", "first!", "second!", "many!", "chain!", "<after>"}},
        {"Refs", remapReferences, {"<before>", "first!", "second!", "many!", "chain!", "<after>"}},
        {"Refs", remapFull, {"<before>", "value", "first!", "second!", "many!", "chain!"}},
        // A field of its own class is refused.
        {"SelfHolder", kRead, {"value"}},
        {"RefusedRefs", kRead, {"after"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.signature.transferType) +
                     (c.signature.referencesOnly ? " references" : ""));
        LogCapture log;
        EXPECT_EQ(Describe(Build(c.name, c.signature).commands), c.expected);
    }
}

TEST_F(SerializationCommandQueueBuilderTest, CompositionCycle_IsCutAtTheDepthLimitWithOneWarningPerClass)
{
    LogCapture log;
    SerializationCache::Data* data = SerializationCache::FetchData(FieldClass("CycleA"));
    ASSERT_NE(data, nullptr);
    SerializationCache::WriteQueueForTransferSignatureIntoCache(kRead, FieldClass("CycleA"), *data);
    const std::vector<std::string> warnings = log.Texts(LogType_Warning);
    ASSERT_EQ(warnings.size(), 1u);
    std::string hierarchy;
    for (int level = 11; level >= 0; --level)
        hierarchy += std::to_string(level) + (level % 2 == 1 ? ": FieldTests::CycleB.a\n" : ": FieldTests::CycleA.b\n");
    EXPECT_NE(warnings[0].find("Serialization depth limit 10 exceeded at 'FieldTests::CycleB.a'. There may be an "
                               "object composition cycle in one or more of your serialized classes.\n\n"
                               "Serialization hierarchy:\n" +
                               hierarchy),
              std::string::npos)
        << warnings[0];
    EXPECT_TRUE(data->depthLimitReported);
}

TEST_F(SerializationCommandQueueBuilderTest, UnsupportedEnum_IsReportedOncePerListBuilt)
{
    for (int build = 1; build <= 2; ++build)
    {
        LogCapture log;
        log.Expect(LogType_Error, "Unsupported enum type 'FieldTests.HugeEnum' used for field 'huge' in class 'Enums'");
        EXPECT_EQ(Describe(Build("Enums").commands), (std::vector<std::string>{"small", "after"}));
        EXPECT_EQ(log.Count(LogType_Error), 1u);
    }
}

TEST_F(SerializationCommandQueueBuilderTest, SerializeReferenceOnAValueType_IsReportedOnlyForTypeTrees)
{
    {
        LogCapture log;
        Build("RefusedRefs");
    }
    LogCapture log;
    log.Expect(LogType_Error, "The field RefusedRefs.point has the [SerializeReference] attribute applied, but is of "
                              "type Point, which is a value type. By definition, value types cannot be serialized "
                              "by reference.");
    Build("RefusedRefs", {kTransferTypeGenerateTypeTree, false});
}
