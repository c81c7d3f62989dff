#pragma once
// Keeps its own object's coin text and takes the single-instance slot when it
// is empty; nothing reads either yet.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

namespace game {

class CoinTextChanger : public engine::Component {
public:
    static CoinTextChanger* Instance() { return instance_.get(); }

    engine::Ref<engine::Label> coinText;  // its own object's text, taken at creation

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<CoinTextChanger> instance_;
};

}  // namespace game
