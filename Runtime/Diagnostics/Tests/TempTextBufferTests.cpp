#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Runtime/Diagnostics/TempTextBuffer.h"

namespace
{
TEST(TempTextBuffer, EmptyReadsAsEmptyText)
{
    TempTextBuffer text;
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(text.empty());
    text.Append("", 0);
    EXPECT_STREQ(text.c_str(), "");
}

TEST(TempTextBuffer, GrowsAcrossManyAppends)
{
    TempTextBuffer text;
    std::string reference;
    for (int i = 0; i < 500; ++i)
    {
        const std::string piece = std::to_string(i) + ",";
        text.Append(piece.c_str());
        reference += piece;
    }
    EXPECT_EQ(text.size(), reference.size());
    EXPECT_EQ(std::string(text.c_str()), reference);

    text.Assign("short");
    EXPECT_STREQ(text.c_str(), "short");
    text.Clear();
    EXPECT_STREQ(text.c_str(), "");
}

TEST(TempTextBuffer, MoveTransfersTheText)
{
    TempTextBuffer source;
    source.Append("moved text");
    TempTextBuffer target(std::move(source));
    EXPECT_STREQ(target.c_str(), "moved text");
    EXPECT_STREQ(source.c_str(), "");

    TempTextBuffer other;
    other.Append("replaced");
    other = std::move(target);
    EXPECT_STREQ(other.c_str(), "moved text");
    EXPECT_TRUE(target.empty());
}
} // namespace
