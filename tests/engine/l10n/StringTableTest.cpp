#include "engine/l10n/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(StringTableTest, RefusedTablesAreEmptyWithOnePrintableLine) {
    struct Case {
        std::string text;
        std::string fragment;
    };
    const Case cases[] = {
        // Broken UTF-8 inside a text: the parser's quote of it is escaped.
        {"{\"Play\": \"\xE0\xB9\x80\", \"Coins\": \"{0:N0} \xB8\xB9\xE0\x80\"}", "parse error at byte"},
        // Many bytes that each grow fourfold when escaped: the limit is on the written text.
        {"{\"P\": \"" + std::string(400, '\x7F') + "\xff\"}", "parse error at byte"},
        // A key with a newline and a long key: cut and escaped.
        {"{\"a\\nb\": 5}", "the value of key \"a\\nb\" is not a string"},
        {"{\"" + std::string(3000, 'k') + "\": []}", "the value of key \"kkkk"},
    };
    for (const Case& c : cases) {
        StringTable table("Menu.Labels", "th");
        table.Set("Play", "old");
        std::string error;
        EXPECT_FALSE(table.LoadFromString(c.text, "Menu.Labels.th.json", &error));
        EXPECT_EQ(table.size(), 0u);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_LE(error.size(), 700u);
        for (unsigned char ch : error) EXPECT_TRUE(ch >= 0x20 && ch != 0x7F && ch < 0x80) << error;
    }
}

}  // namespace
}  // namespace engine
