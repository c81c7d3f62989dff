#pragma once
// The run record's two integrity accumulators step by these values; the local
// services' check of a submitted run recomputes what an honest run can reach
// with the same values, so client and server must read them from here.
// Changing one is a protocol change: records sent by older clients would be
// judged against new values.
#include <array>

namespace game {

struct RunRecordSteps {
    RunRecordSteps() = delete;

    // Hit accumulator: added to its sum for each damaging hit.
    static constexpr float kHitStep = 0.25f;

    // Coin accumulator: added for each road coin collected, chosen by the
    // runner's track position (no checkpoint offset). A band applies above
    // its lower edge; the bands follow the road coins' value tiers.
    struct CoinBand {
        float above;  // track position, exclusive lower edge
        float step;
        int coinValue;  // what a road coin is worth in this band
    };
    // Highest band first; the last one covers everything at or below 2,500.
    static constexpr std::array<CoinBand, 4> kCoinBands{{
        {8000.f, 0.05f, 5},
        {5000.f, 0.03f, 3},
        {2500.f, 0.02f, 2},
        {-1e30f, 0.01f, 1},
    }};

    static constexpr const CoinBand& BandAt(float trackPosition) {
        for (const auto& band : kCoinBands)
            if (trackPosition > band.above) return band;
        return kCoinBands.back();
    }
    static constexpr float CoinStepAt(float trackPosition) { return BandAt(trackPosition).step; }
};

}  // namespace game
