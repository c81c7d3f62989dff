// The leaderboard list: ranks shared on equal distances, the row text with
// names widened by what shows (Thai combining marks take no column) and then
// escaped, the striped rows, the not-loaded error, and the visit from a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "game/profile/PlayerData.h"
#include "tests/game/ui/UiFixture.h"

namespace game::testing {
namespace {

class LeaderboardListTest : public UiTest {
protected:
    // Replaces the whole list held by the PlayerData singleton. The list can also be absent, which
    // is a different case from an empty one.
    static void Rows(const std::vector<LeaderboardEntry>& rows) { PlayerData::Instance()->leaderboardEntries = rows; }
    // Collects the rows in display order by the start of their name. A row with "(Old)" in its
    // name is left out, so a count taken here covers the current rows alone.
    std::vector<engine::GameObject*> ShownRows() const {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* t : UIManager::Instance()->leaderboardContent->children())
            if (t->gameObject().name().rfind("Row", 0) == 0 && t->gameObject().name().find("(Old)") == std::string::npos)
                out.push_back(&t->gameObject());
        return out;
    }
    // Reads the text as a player sees it, with escaped characters back in their plain form. The
    // row must have a "rank" child with a label.
    static std::string RowText(engine::GameObject* row) {
        return row->transform().Find("rank")->gameObject().GetComponent<engine::Label>()->PlainText();
    }
};

// 20 UTF-16 units with two tone marks: 18 columns.
const std::string kThai20 = "ก่อนน้ำตกลงตรงคลองนา";

TEST_F(LeaderboardListTest, NamesAreWidenedByTheColumnsTheyTake) {
    // Guards the sample itself: the expected two spaces hold only if the literal has exactly 20
    // units.
    ASSERT_EQ(engine::Format::Utf16Length(kThai20), 20);
    const struct {
        std::string name;
        int spaces;
    } cases[] = {
        {"ก่อนน้ำ", 20 - 5},            // ่ and ้ are marks, ำ (U+0E33) takes a column
        {"สิ่งที่ชอบ", 20 - 6},          // ิ ่ ี ่ over four consonants
        {"abcdefghijklmnopqrst", 0},    // exactly 20
        {"abcdefghijklmnopqrstuvwxy", 0},  // 25: whole, not cut
        {kThai20, 2},
        {"", 20},
        {"😀", 18},                    // one code point, two units
    };
    // The spaces added are 20 less the units that are not marks. The first name has 7 units and 2
    // marks, so 5 columns and 15 spaces; the second has 10 units and 4 marks, so 6 columns and 14
    // spaces. A longer name gets none and stays whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string padded = UIManager::PadThaiName(c.name, 20);
        ASSERT_EQ(padded.substr(0, c.name.size()), c.name);
        EXPECT_EQ(padded.substr(c.name.size()), std::string(static_cast<size_t>(c.spaces), ' '));
    }
    // Goes through the whole Thai block, so both ends of each range of marks are tested along with
    // their neighbours.
    for (char16_t c = 0x0E00; c <= 0x0E7F; ++c) {
        const bool mark = c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
        EXPECT_EQ(UIManager::IsFloatingChar(c), mark) << std::hex << static_cast<int>(c);
    }
    EXPECT_FALSE(UIManager::IsFloatingChar(u'a'));
}

TEST_F(LeaderboardListTest, EqualDistancesShareARankAndTheNextTakesItsPosition) {
    UIManager& m = Shell();
    // The leading zeros are ranks still to be worked out. The entries are already in falling order
    // of distance, and the two at 800 make the tie.
    Rows({{0, kThai20, 12, 900, "Feblo", {201, 305}},
          {0, "<b>Bee</b>", 3, 800, "Tovik", {}},
          {0, "Dan", 150, 800, "Tovik", {}},
          {0, "Eve", 1, 700, "Tovik", {}}});
    m.ToggleLeaderBoard();
    Step();
    std::vector<engine::GameObject*> rows = ShownRows();
    ASSERT_EQ(rows.size(), 4u);
    // Rank and level take five columns each and the name twenty, with the score set to the right.
    // "Dan" gets 17 spaces and the Thai name only 2, yet the scores line up when shown.
    const std::vector<std::string> texts = {
        "1    12   ก่อนน้ำตกลงตรงคลองนา        900",
        "2    3    <b>Bee</b>                800",  // shown as typed, and widened by what shows
        "2    150  Dan                       800",
        "4    1    Eve                       700",
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowText(rows[i]), texts[i]);
        // The rank is also written back into the stored list. The fourth entry gets 4 and not 3,
        // because two rows share the second place.
        EXPECT_EQ((*PlayerData::Instance()->leaderboardEntries)[i].rank, std::vector<int>({1, 2, 2, 4})[i]);
        auto* image = rows[i]->GetComponent<engine::Image>();
        // Rows are striped by index from zero, the even ones in the lighter brown. The colour
        // parts are divided by 255 to bring them into the range 0 to 1.
        const engine::Vec4 brown = i % 2 == 0 ? engine::Vec4(133.f, 85.f, 32.f, 255.f) / 255.f
                                              : engine::Vec4(101.f, 53.f, 0.f, 255.f) / 255.f;
        EXPECT_EQ(image->color, brown);
        ASSERT_NE(rows[i]->GetComponent<engine::Outline>(), nullptr);
        EXPECT_EQ(rows[i]->GetComponent<engine::Outline>()->effectDistance, engine::Vec2(2.f, -2.f));
    }

    // The third row's visit: the rank of this build.
    Clear();
    ASSERT_TRUE(rows[2]->GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(Shown(m.visitPanel));
    EXPECT_EQ(m.visit_name->PlainText(), "Dan");
    EXPECT_EQ(m.visit_level->text(), "Level : 150");
    // The visit shows the shared rank 2, although Dan is third in the list.
    EXPECT_EQ(m.visit_highScore->text(), "Rank : 2\nScore : 800");
    // The panel opens, the row's click, then one of the visited runner's boss-kill lines.
    const std::vector<std::string> sounds = Sounds();
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0], "click2");
    EXPECT_EQ(sounds[1], "click1");
    // The line is picked from several, so only the start of its name, the runner's in lower case,
    // can be checked.
    EXPECT_EQ(sounds[2].rfind("tovik_bossKill", 0), 0u) << sounds[2];
    ASSERT_TRUE(rows[1]->GetComponent<engine::Button>()->Press());
    EXPECT_EQ(m.visit_name->PlainText(), "<b>Bee</b>") << "a name is shown as typed";
    m.closeVisitPanel();
    EXPECT_FALSE(Shown(m.visitPanel));

    // Opened again: rebuilt, as many rows as entries, one outline each.
    m.ToggleLeaderBoard();
    // The first toggle closed the list and this one opens it again, which builds the rows anew.
    m.ToggleLeaderBoard();
    Step();
    rows = ShownRows();
    ASSERT_EQ(rows.size(), 4u);
    // Counts every child, including those that ShownRows leaves out, so old rows that stayed in
    // the list would show up here.
    EXPECT_EQ(m.leaderboardContent->childCount(), 4) << "the earlier rows are gone";
    EXPECT_EQ(rows[0]->GetComponentsInChildren<engine::Outline>(true).size(), 1u);
}

TEST_F(LeaderboardListTest, ASingleRowIsRankOneInTheEvenBrownAndNoListShowsTheError) {
    UIManager& m = Shell();
    Rows({{0, "Solo", 7, 42, "Tovik", {}}});
    m.DisplayLeaderboard();
    Step();
    ASSERT_EQ(ShownRows().size(), 1u);
    // The score has one digit fewer than 800 and gets one space more, so it ends in the same
    // column.
    EXPECT_EQ(RowText(ShownRows()[0]), "1    7    Solo                       42");
    EXPECT_EQ(ShownRows()[0]->GetComponent<engine::Image>()->color, engine::Vec4(133.f, 85.f, 32.f, 255.f) / 255.f);

    // A list with no entries and no list at all must lead to the same message.
    for (bool none : {false, true}) {
        SCOPED_TRACE(none ? "no list" : "an empty list");
        if (none) PlayerData::Instance()->leaderboardEntries.reset();
        else Rows({});
        // Hides the panel first, so that finding it shown proves this call opened it.
        m.HideError();
        m.DisplayLeaderboard();
        Step();
        EXPECT_TRUE(Shown(m.errorMessagePanel));
        EXPECT_EQ(m.errorMessageText->text(), "The leaderboard hasn't finished loading. Please try again.");
        // The check for entries comes before the old rows are removed, so the row built above is
        // still there.
        EXPECT_EQ(ShownRows().size(), 1u) << "the rows already shown stay";
    }
}

TEST_F(LeaderboardListTest, ARowThatCannotBeBuiltIsLoggedAndSkipped) {
    UIManager& m = Shell();
    // This row has no "rank" child and no button, so building a row from it fails for each entry.
    m.leaderboardRowPrefab = engine::MakePrefab("BadRow", [](engine::GameObject& root) {
        root.AddComponent<engine::RectTransform>();
        root.AddComponent<engine::Image>();
    });
    Rows({{0, "A", 1, 10, "Tovik", {}}, {0, "B", 1, 5, "Tovik", {}}});
    m.DisplayLeaderboard();
    int errors = 0;
    for (const auto& line : log.lines())
        errors += line.level == engine::LogLevel::Error && line.text.rfind("❌ Error in leaderboard loop: ", 0) == 0;
    // One error for each entry: the loop goes on after the first failure.
    EXPECT_EQ(errors, 2);
    // The position moves on only when a row is built. Had the failed row counted, the second entry
    // would have rank 2.
    EXPECT_EQ((*PlayerData::Instance()->leaderboardEntries)[1].rank, 1)
        << "the failed first row took no position";
}

}  // namespace
}  // namespace game::testing
