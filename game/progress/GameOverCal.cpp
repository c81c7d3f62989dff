/*
 * Turns the run's total score into the continue price and writes it to the label on each enable,
 * using a score of 0 when there is no PointInfo.
 */
#include "game/progress/GameOverCal.h"

#include <cmath>
#include <string>

#include "engine/ui/Label.h"
#include "game/progress/PointInfo.h"

namespace game {

int GameOverCal::PriceFor(float totalScore) {
    const double whole = std::trunc(static_cast<double>(totalScore));
    // Written as a negated range so that NaN is caught too. The bound keeps the quotient below
    // 2,000,000,000, which fits an int; 250,000 gives 2 + 1 = 3.
    if (!(whole < 2.0e14 && whole > -2.0e14)) return 1;  // not a run distance
    return static_cast<int>(static_cast<int64_t>(whole) / kPriceStep) + 1;
}

void GameOverCal::OnEnable() {
    const PointInfo* points = PointInfo::Instance();
    const float score = points ? points->totalScore : 0.f;
    if (respawnAmount) respawnAmount->SetText(std::string("x").append(std::to_string(PriceFor(score))));
}

}  // namespace game
