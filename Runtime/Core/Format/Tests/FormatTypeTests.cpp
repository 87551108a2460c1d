// Type records as format arguments, and the type record every argument carries.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Format/Format.h"

namespace
{
template <typename... Ts>
std::string FormatTypeText(const char* format, const Ts&... args)
{
    const core::string text = core::Format(format, args...);
    return std::string(text.data(), text.size());
}

// A record as registration leaves it, without the registry.
Oxlen::Type NamedType(const char* name, const char* namespaceName)
{
    Oxlen::Type type{kUnregisteredRTTI};
    type.className = name;
    type.namespaceName = namespaceName;
    return type;
}

TEST(FormatType, PrintsTheFullNameOrNullType)
{
    const Oxlen::Type plain = NamedType("Thing", "");
    const Oxlen::Type qualified = NamedType("Thing", "Game");
    const Oxlen::Type* none = nullptr;
    EXPECT_EQ(FormatTypeText("{0}", &plain), "Thing");
    EXPECT_EQ(FormatTypeText("{0}/{1}", &qualified, none), "Game::Thing/<null type>");
    EXPECT_EQ(FormatTypeText("[{0,12}]", &plain), "[       Thing]");
    EXPECT_EQ(FormatTypeText("{kind}", core::NamedFormatArg("kind", static_cast<const Oxlen::Type*>(&qualified))),
              "Game::Thing");
}

TEST(FormatType, EveryArgumentCarriesItsTypeRecord)
{
    const char text[] = "text";
    const core::string string("s");
    const core::NamedFormatArg named("ratio", 0.5f);
    typedef core::FormatArgTypeInfos<int, const char*, core::string, core::NamedFormatArg> Infos;
    const core::FormatArgSlot slots[] = {
        core::FormatArgMapTypeHelper<int>::ToSlot(1), core::FormatArgMapTypeHelper<const char*>::ToSlot(text),
        core::FormatArgMapTypeHelper<core::string>::ToSlot(string),
        core::FormatArgMapTypeHelper<core::NamedFormatArg>::ToSlot(named), 0};
    const core::FormatArgs args = {&Infos::info, slots};
    EXPECT_EQ(args.GetType(0), TypeOf<int>());
    EXPECT_EQ(args.GetType(1), TypeOf<const char*>());
    EXPECT_EQ(args.GetType(2), TypeOf<core::string>());
    // A named argument reports the type it wraps.
    EXPECT_EQ(args.GetType(3), TypeOf<float>());
    EXPECT_EQ(core::NamedFormatArg("list", text).type, TypeOf<const char*>()) << "an array is typed as its pointer";
}
} // namespace
