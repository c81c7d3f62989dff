// Every key the interface looks up in "Menu.Labels" has a text in both
// languages: the keys of the scene's fixed texts, and the keys the code names
// in its lookups (found in the sources, so a new lookup is checked as well).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/ui/LocalizedLabel.h"
#include "tests/game/ui/UiFixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> TableKeys(const std::string& locale) {
    std::ifstream in(fs::path(RUNNER_SOURCE_DIR) / "assets/strings" / ("Menu.Labels." + locale + ".json"));
    EXPECT_TRUE(in.good()) << locale;
    const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    EXPECT_TRUE(table.is_object()) << locale;
    std::set<std::string> keys;
    if (table.is_object())
        for (const auto& [key, text] : table.items()) {
            EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << locale << ": " << key;
            keys.insert(key);
        }
    return keys;
}

// Keys named in the code's lookups of the menu table.
std::set<std::string> CodeKeys() {
    const std::regex lookup(R"re(GetString(?:Found)?\(\s*(?:kTableName|"Menu\.Labels"|UIManager::kTableName)\s*,\s*"([^"]+)")re");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(RUNNER_SOURCE_DIR) / "game")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), lookup), end; it != end; ++it)
            keys.insert((*it)[1]);
    }
    return keys;
}

class MenuLabelsTest : public UiTest {};

TEST_F(MenuLabelsTest, BothLanguagesHaveEveryKeyTheInterfaceLooksUp) {
    Shell();
    std::set<std::string> used;
    for (LocalizedLabel* label : engine::FindObjectsOfType<LocalizedLabel>(true)) {
        EXPECT_EQ(label->table, "Menu.Labels") << label->gameObject().name();
        used.insert(label->key);
    }
    const std::set<std::string> code = CodeKeys();
    EXPECT_TRUE(code.count("gameover.respawn")) << "the source scan finds the code's lookups";
    used.insert(code.begin(), code.end());
    ASSERT_GT(used.size(), 20u);
    for (const char* locale : {"th", "en"}) {
        const std::set<std::string> keys = TableKeys(locale);
        for (const std::string& key : used) EXPECT_TRUE(keys.count(key)) << locale << " lacks " << key;
    }
    EXPECT_EQ(TableKeys("th"), TableKeys("en")) << "the two tables hold the same keys";
}

}  // namespace
}  // namespace game::testing
