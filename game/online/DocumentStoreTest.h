#pragma once
// Developer component: when its scene starts, adds one sample player record,
// under an id the database chooses, to the collection "players". It never
// reads or changes another document. The sample name and address are
// settings of the local services ("sampleUsername", "sampleEmail").
#include "engine/core/Component.h"

namespace game {

class DocumentStoreTest : public engine::Component {
public:
    static void AddSample();

    void Start() override;
};

}  // namespace game
