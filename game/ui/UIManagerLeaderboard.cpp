// UIManager: the leaderboard list and the visit panel.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Outline.h"
#include "game/outfit/VisiteHandle.h"
#include "game/profile/PlayerData.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"

namespace game {

namespace {

// The two browns of the rows, even and odd row index (RGB 133, 85, 32 and 101, 53, 0).
const engine::Vec4 kEvenRow{133.f / 255.f, 85.f / 255.f, 32.f / 255.f, 1.f};
const engine::Vec4 kOddRow{101.f / 255.f, 53.f / 255.f, 0.f, 1.f};
const engine::Vec4 kRowOutline{0.f, 0.f, 0.f, 1.f};
const engine::Vec2 kRowOutlineOffset{2.f, -2.f};

}  // namespace

// The Thai vowel signs and tone marks that are drawn above or below a consonant and so take no
// column of their own.
bool UIManager::IsFloatingChar(char16_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

// Appends spaces until the visible characters reach the target. A consonant with one vowel mark is
// two units but one column, so a target of 5 adds four spaces. A name that is already wide enough
// is returned whole, never cut.
std::string UIManager::PadThaiName(const std::string& name, int targetVisibleWidth) {
    // Every combining mark lies in U+0E00..U+0E7F: three UTF-8 bytes, one
    // UTF-16 unit. Counted units that are marks are taken off again.
    int visible = engine::Format::Utf16Length(name);
    // Written as i + 2 < size so that the three reads stay inside the string and a name under
    // three bytes skips the loop; size - 2 would wrap around.
    for (size_t i = 0; i + 2 < name.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(name[i]);
        const auto b1 = static_cast<unsigned char>(name[i + 1]);
        const auto b2 = static_cast<unsigned char>(name[i + 2]);
        if (b0 != 0xE0 || (b1 != 0xB8 && b1 != 0xB9) || (b2 & 0xC0) != 0x80) continue;
        // Joins the payload bits of the three bytes: E0 B8 B5 gives 0x38 << 6 = 0x0E00, or 0x35,
        // so U+0E35, which is a mark.
        const auto c = static_cast<char16_t>(0x0E00 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
        if (IsFloatingChar(c)) --visible;
        // Together with the loop's own step this moves past the whole three-byte character.
        i += 2;
    }
    std::string out = name;
    // Compared before the subtraction, since a negative difference cast to size_t would ask for a
    // huge number of spaces.
    if (targetVisibleWidth > visible) out.append(static_cast<size_t>(targetVisibleWidth - visible), ' ');
    return out;
}

// Rank and level are left-aligned in four columns and the distance right-aligned in eight. The
// name has no width in the format, because the formatter would count marks and escape tags as
// columns.
std::string UIManager::LeaderboardRowText(int rank, int level, const std::string& username, int highestDistance) {
    // Widened by what shows, then escaped: the escape's tags take no column.
    const std::string name = engine::Label::EscapeRichText(PadThaiName(username, kNameColumns));
    return engine::Format::Composite("{0,-4} {1,-4} {2} {3,8}", rank, level, name, highestDistance);
}

// Rebuilds the list from the profile's entries in the order they have there; nothing is sorted.
// Equal neighbours share a rank and the next one skips: distances 900, 700, 700, 500 get 1, 2, 2,
// 4. As only the previous entry is compared, ties must be adjacent.
void UIManager::DisplayLeaderboard() {
    PlayerData* profile = PlayerData::Instance();
    // Checked before the old rows are touched, so a failed load leaves the previous list standing.
    if (!profile || !profile->leaderboardEntries || profile->leaderboardEntries->empty()) {
        ShowError(kLeaderboardNotLoaded);
        return;
    }
    if (leaderboardContent) {
        // Pending until the end of the frame; renamed so that a row path names only the new rows.
        for (engine::Transform* old : leaderboardContent->children()) {
            // "Row0" becomes "Row0(Old)"; otherwise a lookup by name could find the dying row
            // instead of its replacement.
            old->gameObject().SetName(old->gameObject().name() + "(Old)");
            engine::Destroy(&old->gameObject());
        }
    }
    int position = 1;
    int shownRank = 1;
    std::optional<float> previousDistance;
    std::vector<LeaderboardEntry>& entries = *profile->leaderboardEntries;
    engine::Ref<UIManager> self(this);
    for (size_t index = 0; index < entries.size(); ++index) {
        // A reference, so the rank computed below is written back into the profile's own entry.
        LeaderboardEntry& entry = entries[index];
        // Caught per entry: a row that cannot be completed is logged and the loop carries on with
        // the next one.
        try {
            const auto distance = static_cast<float>(entry.HighestDistance);
            if (!previousDistance || distance != *previousDistance) {
                shownRank = position;
                previousDistance = distance;
            }
            entry.rank = shownRank;
            if (!leaderboardRowPrefab || !leaderboardContent) throw std::runtime_error("no row template or container");
            engine::GameObject* row = engine::Instantiate(leaderboardRowPrefab, leaderboardContent.get());
            // The script operations and the dump find rows by this name, counted from 0 in list
            // order.
            row->SetName("Row" + std::to_string(index));
            engine::Transform* rankChild = row->transform().Find("rank");
            engine::Label* text = rankChild ? rankChild->gameObject().GetComponent<engine::Label>() : nullptr;
            if (!text) throw std::runtime_error("the row has no child \"rank\" with a text");
            text->SetText(LeaderboardRowText(shownRank, entry.level, entry.Username, entry.HighestDistance));
            auto* image = row->GetComponentInChildren<engine::Image>(true);
            if (!image) throw std::runtime_error("the row has no image");
            image->color = index % 2 == 0 ? kEvenRow : kOddRow;
            // An outline that the template already has keeps its own colour and offset.
            if (!image->GetComponent<engine::Outline>()) {
                auto* outline = image->gameObject().AddComponent<engine::Outline>();
                outline->effectColor = kRowOutline;
                outline->effectDistance = kRowOutlineOffset;
            }
            auto* button = row->GetComponentInChildren<engine::Button>(true);
            if (!button) throw std::runtime_error("the row has no button");
            // Clears listeners first, so that the visit is not added to others.
            button->onClick.RemoveAllListeners();
            // The entry as it is now, rank included: the visit shows the rank of this build.
            button->onClick.AddListener([self, visited = entry] {
                // The button may be pressed after the UIManager is gone; self is then empty.
                if (!self) return;
                self->openVisitPanel();
                ui::Click(1);
                self->VisitPlayer(visited, visited.rank);
            });
            ++position;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("❌ Error in leaderboard loop: ") + e.what());
        }
    }
}

void UIManager::openVisitPanel() {
    ui::Click(2);
    ui::Show(visitPanel, true);
}

void UIManager::closeVisitPanel() {
    ui::Show(visitPanel, false);
    // The visit view's model goes kVisitModelSeconds later.
    VisiteHandle* visit = VisiteHandle::Instance();
    if (visit && visit->playerModel) engine::Destroy(visit->playerModel.get(), kVisitModelSeconds);
}

// Fills the panel but does not open it; openVisitPanel does that. The texts are set even without a
// VisiteHandle, in which case no model is changed or dressed.
void UIManager::VisitPlayer(const LeaderboardEntry& entry, int rank) {
    VisiteHandle* visit = VisiteHandle::Instance();
    if (visit) visit->ChangeModel(entry.character);
    for (int id : entry.clothItemIds) engine::Log::Info("Visited player wears item " + std::to_string(id));
    if (visit) visit->EquipCloth(entry.clothItemIds, entry.character);
    // Escaped so that markup typed into a player's name appears as text instead of formatting the
    // label.
    ui::SetText(visit_name, engine::Label::EscapeRichText(entry.Username));
    ui::SetText(visit_level, engine::Format::Composite("Level : {0}", entry.level));
    ui::SetText(visit_highScore, engine::Format::Composite("Rank : {0}\nScore : {1}", rank, entry.HighestDistance));
}

}  // namespace game
