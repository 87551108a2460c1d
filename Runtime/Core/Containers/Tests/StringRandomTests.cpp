// Random edits of engine strings checked step by step against std::string as the reference.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"

namespace
{
class StringRandomTest : public testing::Test
{
protected:
    std::mt19937 m_Random{20240611u};

    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_Random); }

    // Odd lengths, so that sizes cross the embedded capacity and doubled capacities unevenly.
    size_t OddLength(size_t max) { return 2 * Below(max / 2) + 1; }

    std::string RandomText(size_t length)
    {
        std::string text(length, '\0');
        for (char& c : text)
            c = char('a' + Below(26)); // a small alphabet makes searches hit
        if (length != 0 && Below(8) == 0)
            text[Below(length)] = '\0';
        return text;
    }

    static void ExpectSame(const core::string& actual, const std::string& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_EQ(std::string(actual.data(), actual.size()), expected);
        ASSERT_EQ(actual.c_str()[actual.size()], '\0');
        ASSERT_GE(actual.capacity(), actual.size());
        if (actual.get_data_representation() == core::kStringHeap)
        {
            ASSERT_GE(actual.capacity(), 25u);
        }
    }

    void Step(core::string& s, std::string& model, core::string& other, std::string& otherModel)
    {
        const size_t size = model.size();
        const size_t pos = Below(size + 1);
        const size_t len = Below(size - pos + 1);
        switch (Below(16))
        {
            case 0:
            {
                const std::string text = RandomText(OddLength(40));
                s.append(text.data(), text.size());
                model.append(text);
                break;
            }
            case 1:
            {
                const char c = char('a' + Below(26));
                s.push_back(c);
                model.push_back(c);
                break;
            }
            case 2:
            {
                const std::string text = RandomText(OddLength(30));
                s.insert(pos, text.data(), text.size());
                model.insert(pos, text);
                break;
            }
            case 3:
                s.erase(pos, len);
                model.erase(pos, len);
                break;
            case 4:
            {
                const std::string text = RandomText(Below(35));
                s.replace(pos, len, text.data(), text.size());
                model.replace(pos, len, text);
                break;
            }
            case 5:
            {
                // Source taken from the string itself.
                const size_t sourcePos = Below(size + 1);
                const size_t sourceLen = Below(size - sourcePos + 1);
                s.replace(pos, len, s.c_str() + sourcePos, sourceLen);
                model.replace(pos, len, model.substr(sourcePos, sourceLen));
                break;
            }
            case 6:
                s.append(s.c_str() + pos, len);
                model.append(model.substr(pos, len));
                break;
            case 7:
            {
                const std::string text = RandomText(OddLength(60));
                s.assign(text.data(), text.size());
                model = text;
                break;
            }
            case 8:
            {
                const size_t n = OddLength(70);
                s.resize(n, '#');
                model.resize(n, '#');
                break;
            }
            case 9:
            {
                const size_t count = Below(30);
                s.insert(pos, count, '+');
                model.insert(pos, count, '+');
                break;
            }
            case 10:
            {
                const std::string needle = model.substr(pos, Below(4));
                ASSERT_EQ(s.find(needle.data(), 0, needle.size()), model.find(needle));
                ASSERT_EQ(s.rfind(needle.data(), core::string::npos, needle.size()), model.rfind(needle));
                ASSERT_EQ(s.find_first_of(needle.data(), 0, needle.size()), model.find_first_of(needle));
                ASSERT_EQ(s.find_last_not_of(needle.data(), core::string::npos, needle.size()),
                          model.find_last_not_of(needle));
                break;
            }
            case 11:
                s.swap(other);
                model.swap(otherModel);
                break;
            case 12:
                other = s;
                otherModel = model;
                break;
            case 13:
                // The other string has another label number: the characters are copied.
                other = std::move(s);
                otherModel = model;
                model.clear();
                ASSERT_TRUE(s.empty());
                break;
            case 14:
            {
                const core::string part = s.substr(pos, len);
                ExpectSame(part, model.substr(pos, len));
                break;
            }
            default:
                s = other;
                model = otherModel;
                break;
        }
    }
};

TEST_F(StringRandomTest, EditsMatchStdString)
{
    for (int session = 0; session < 40; ++session)
    {
        const std::string start = RandomText(OddLength(50));
        core::string s(start.data(), start.size(), kMemFile);
        std::string model = start;
        core::string other(kMemManager);
        std::string otherModel;
        for (int step = 0; step < 300; ++step)
        {
            SCOPED_TRACE(testing::Message() << "session " << session << " step " << step);
            Step(s, model, other, otherModel);
            ExpectSame(s, model);
            ExpectSame(other, otherModel);
            if (HasFatalFailure())
                return;
            // Keep the strings within a few hundred characters.
            if (model.size() > 400)
            {
                s.erase(200);
                model.erase(200);
            }
        }
        EXPECT_EQ(s.get_memory_label().identifier, kMemFileId);
        EXPECT_EQ(other.get_memory_label().identifier, kMemManagerId);
    }
}
} // namespace
