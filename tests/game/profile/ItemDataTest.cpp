// The item catalog against the catalog as the game designers wrote it down
// (one row per item: id|name|H|J|Sh|D|B|Sp|Cr|Do|$|rarity, blank = 0), the
// unknown-id warning, localised names and the stat line.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/l10n/Localization.h"
#include "game/profile/ItemData.h"

namespace game::testing {
namespace {

// Holds the expected catalog as text rows and checks the ItemData component against them cell by
// cell, in both directions: each row must be found, and ids without a row must not. SplitBars and
// Cell turn a row into values, and the same rows later serve to check the shipped name tables. The
// fixture creates one catalog per test in its own world, while the localisation tables are global
// and are therefore reset before and after each test.
const char* const kCatalog[] = {
        "101|หมวกแอปเปิล||||5|10||5|5|2|Common",
        "102|หมวกคาวบอย|1|||7|50||8|8|10|Rare",
        "103|หมวกไข่ดาว|1|||8|30||8|8|10|Rare",
        "104|หมวกไวกิ้ง|1|||10|||8|10|10|Rare",
        "201|เสื้อมือใหม่ สีแดง|1||1|||||2|1|Common",
        "202|เสื้อมือใหม่ สีน้ำเงิน|1||1|||||2|1|Common",
        "203|เสื้อมือใหม่ สีเขียว|1||1|||||2|1|Common",
        "204|เสื้อมือใหม่ สีเหลือง|1||1|||||2|1|Common",
        "205|เสื้อมือใหม่ สีม่วง|1||1|||||2|1|Common",
        "206|เสื้อมือใหม่ สีส้ม|1||1|||||2|1|Common",
        "207|เสื้อมือใหม่ สีดำ|1||1|||||2|1|Common",
        "208|เสื้อมือใหม่ สีขาว|1||1|||||2|1|Common",
        "209|เสื้อนอนลายจุด|2|1|2||||5|5|20|Rare",
        "210|เสื้อชนเผ่าโบราณ|||||||10|7|20|Rare",
        "211|เสื้อลายดอก|1|1|1|||2||7|20|Rare",
        "212|เสื้อสดใส|1|1|1|||-2|10||20|Rare",
        "213|เสื้อเปลวเพลิง|2|1|2|||-5|2|2|20|Rare",
        "214|เสื้อกาแล็กซี|1||||||20||20|Rare",
        "215|เสื้อนักโทษ|3||||||3|3|20|Rare",
        "301|กางเกงมือใหม่ สีแดง|1||1|||||2|1|Common",
        "302|กางเกงมือใหม่ สีน้ำเงิน|1||1|||||2|1|Common",
        "303|กางเกงมือใหม่ สีเขียว|1||1|||||2|1|Common",
        "304|กางเกงมือใหม่ สีเหลือง|1||1|||||2|1|Common",
        "305|กางเกงมือใหม่ สีม่วง|1||1|||||2|1|Common",
        "306|กางเกงมือใหม่ สีส้ม|1||1|||||2|1|Common",
        "307|กางเกงมือใหม่ สีดำ|1||1|||||2|1|Common",
        "308|กางเกงมือใหม่ สีขาว|1||1|||||2|1|Common",
        "309|กางเกงนอนลายจุด|2|1|2||||5|5|20|Rare",
        "310|กางเกงชนเผ่าโบราณ|||||||10|7|20|Rare",
        "311|กางเกงยีนส์|1|1|1|||2||7|20|Rare",
        "312|กางเกงช้าง|1||||||20||20|Rare",
        "313|กางเกงสดใส|1|1|1|||-2|10||20|Rare",
        "314|กางเกงนักโทษ|3||||||3|3|20|Rare",
        "315|กางเกงไม้ไผ่|2|1|2|||-5|2|2|20|Rare",
        "501|ปีกเทพ|2|1|1|10|30|-5||10|5|Common",
        "502|ปีกมาร|2|1|1|15|10|-5|10|5|5|Common",
        "503|ปีกลมปราณ|3|2|2|20|50|-10|10|15|100|Rare",
        "504|ปีกโลหะเทวะ|3|2|2|30|30|-10|25|10|100|Rare",
        "505|ปีกชาโดว์นีออน|5|3|3|50|100|-15|30|20|500|Epic",
        "601|ปืนท่อประดิษฐิ์||1||10|20||10||10|Common",
        "602|ปืนเปลวไฟนรก|3|||35|100||25||200|Epic",
        "603|ปืนพลาสม่าฟ้า|1|||20|||15||30|Rare",
        "604|ปืนมนตรา|1|||15|50||15||30|Rare",
};

// Empty cells between bars are kept, since a blank stat has to hold its column. An empty row gives
// no cells.
std::vector<std::string> SplitBars(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(cell);
    // getline yields no field after a final separator: "a|b|" gives only a and b. The empty third
    // cell is added here so that the column count stays right.
    if (!row.empty() && row.back() == '|') cells.push_back("");
    return cells;
}

// A blank cell counts as 0 and signs are accepted, as in -15. Any text without a leading number
// makes stoi throw and fails the test.
int Cell(const std::string& text) { return text.empty() ? 0 : std::stoi(text); }

class ItemDataTest : public ::testing::Test {
protected:
    // The component registers itself as the instance as soon as it is added, so no step is needed
    // before the lookups. The reset keeps names loaded by an earlier test out of this one.
    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Localization::Reset();
        data = world.CreateGameObject("Items")->AddComponent<ItemData>();
        ASSERT_EQ(ItemData::Instance(), data);
    }
    void TearDown() override { engine::Localization::Reset(); }

    engine::World world;
    // Points to a component owned by the world above and is valid only as long as that world.
    ItemData* data = nullptr;
};

TEST_F(ItemDataTest, HoldsExactlyTheCatalogRows) {
    std::set<int> ids;
    for (const char* row : kCatalog) {
        SCOPED_TRACE(row);
        const auto c = SplitBars(row);
        // Stops the test before the fixed indices up to 11 are used on a row that was split
        // wrongly.
        ASSERT_EQ(c.size(), 12u);
        const int id = std::stoi(c[0]);
        ids.insert(id);
        const ItemInfo* info = data->GetItemInfo(id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->itemId, id);
        EXPECT_EQ(info->itemName, c[1]);
        // Expected and actual values are paired by position only, so both arrays must list the
        // stats in the same order. Row 505 reads 5, 3, 3, 50, 100, -15, 30, 20, 500.
        const int expected[] = {Cell(c[2]), Cell(c[3]), Cell(c[4]), Cell(c[5]), Cell(c[6]),
                                Cell(c[7]), Cell(c[8]), Cell(c[9]), Cell(c[10])};
        const int actual[] = {info->heart, info->jump,     info->shield, info->damage,   info->bullet,
                              info->speed, info->critical, info->dodge,  info->sellPrice};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(actual[i], expected[i]) << "column " << i + 2;
        // Epic is stored as 3 and Rare as 2, but Common as 0; no row expects the level 1.
        const int level = c[11] == "Epic" ? 3 : c[11] == "Rare" ? 2 : 0;
        EXPECT_EQ(info->level, level);
    }
    // The set drops duplicates, so 43 also proves that no id is used by two rows.
    EXPECT_EQ(ids.size(), 43u);
    // Every id outside the rows is unknown: the whole range the categories use.
    engine::LogCapture log;
    // Covers the gaps inside the categories as well as the unused hundreds. Each miss logs a
    // warning, which the capture above takes in.
    for (int id = 0; id < 700; ++id)
        if (!ids.count(id)) {
            EXPECT_EQ(data->GetItemInfo(id), nullptr) << id;
        }
}

TEST_F(ItemDataTest, UnknownIdsWarnOncePerLookupAndRecordsAreShared) {
    // 401 lies among the used hundreds although no row starts with 4; the others are negative,
    // zero and beyond the range.
    for (int id : {401, -1, 0, 999}) {
        SCOPED_TRACE(id);
        // A new capture for each id, so the count of 1 belongs to this lookup alone.
        engine::LogCapture log;
        EXPECT_EQ(data->GetItemInfo(id), nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "❌ ไม่พบข้อมูลไอเทม itemId=" + std::to_string(id)));
    }
    engine::LogCapture log;
    // Two lookups must give the same address, so callers share one record, and a successful lookup
    // logs nothing.
    EXPECT_EQ(data->GetItemInfo(505), data->GetItemInfo(505));
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(ItemDataTest, LocalisedNameFallsBackToTheBuiltInName) {
    ASSERT_TRUE(engine::Localization::LoadTables(engine::Localization::DefaultTableDir()));
    const ItemInfo* gun = data->GetItemInfo(602);
    const ItemInfo* wings = data->GetItemInfo(505);
    ASSERT_TRUE(gun && wings);
    engine::Localization::SetSelectedLocale("en");
    EXPECT_EQ(wings->GetLocalizeName(), "Shadow Neon Wings");
    // The text is emptied in both languages, so that a fallback from English to Thai cannot supply
    // a name either and the built-in one has to appear.
    engine::Localization::SetString("ItemNames", "en", "item.602.name", "");
    engine::Localization::SetString("ItemNames", "th", "item.602.name", "");
    EXPECT_EQ(gun->GetLocalizeName(), "ปืนเปลวไฟนรก") << "an empty text shows the built-in name";
    engine::Localization::Reset();
    EXPECT_EQ(gun->GetLocalizeName(), "ปืนเปลวไฟนรก") << "no table at all";
}

TEST_F(ItemDataTest, ShippedNameTablesCoverEveryItemInBothLanguages) {
    ASSERT_TRUE(engine::Localization::LoadTables(engine::Localization::DefaultTableDir()));
    for (const char* locale : {"th", "en"}) {
        engine::Localization::SetSelectedLocale(locale);
        // With the fallback switched off, an entry missing from one language fails here instead of
        // being filled from the other.
        engine::Localization::SetFallbackLocale("");
        for (const char* row : kCatalog) {
            const int id = std::stoi(SplitBars(row)[0]);
            auto text = engine::Localization::TryGetString("ItemNames", "item." + std::to_string(id) + ".name");
            ASSERT_TRUE(text && !text->empty()) << locale << " " << id;
            // The built-in names are Thai, so the Thai table must repeat them word for word. For
            // English it is enough that a text exists.
            if (std::string(locale) == "th") {
                EXPECT_EQ(*text, SplitBars(row)[1]);
            }
        }
    }
}

TEST_F(ItemDataTest, StatLineListsTheEightStatsInOrder) {
    const ItemInfo* wings = data->GetItemInfo(505);
    ASSERT_NE(wings, nullptr);
    // The selling price is not part of the line, and a negative speed is printed with its sign.
    EXPECT_EQ(wings->ToString(), "❤️ 5 | 🦘 3 | 🛡️ 3 | 💥 50 | 🔫 100 | ⚡ -15 | 🎯 30 | 🌀 20");
}

TEST_F(ItemDataTest, ASecondCatalogDestroysItsOwnObject) {
    engine::GameObject* second = world.CreateGameObject("Items2");
    second->AddComponent<ItemData>();
    // The removal is checked after one step. The first catalog must remain the instance, and the
    // second object must vanish together with its component.
    world.Step(1.0 / 120.0);
    EXPECT_EQ(ItemData::Instance(), data);
    EXPECT_EQ(world.Find("Items2"), nullptr);
}

}  // namespace
}  // namespace game::testing
