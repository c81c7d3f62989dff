/*
 * Measures the distance to the player each frame and plays one named sound per approach. hasPlayed
 * is the latch between the two distances: Update sets it when the sound is asked for and clears it
 * only beyond the outer one. The name is resolved at play time, first in a table of AudioManager
 * methods, then as the special case slime.
 */
#include "game/track/PlaySoundNearPlayer.h"

#include <cctype>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/effects/AudioManager.h"
#include "game/track/EnemyScript.h"

namespace game {

namespace {

// The second argument must already be lower case, since only the first is folded.
bool EqualsLower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(lower[i])) return false;
    return true;
}

struct AnimalSound {
    std::string_view name;
    void (AudioManager::*play)();
};

constexpr AnimalSound kSounds[] = {
    {"horse", &AudioManager::PlayHorse}, {"tiger", &AudioManager::PlayTiger},   {"deer", &AudioManager::PlayDeer},
    {"car1", &AudioManager::PlayCar1},   {"car2", &AudioManager::PlayCar2},     {"car3", &AudioManager::PlayCar3},
    {"car4", &AudioManager::PlayCar4},   {"police", &AudioManager::PlayPolice}, {"ufo", &AudioManager::PlayUFO},
};

}  // namespace

void PlaySoundNearPlayer::Awake() { player_ = EnemyScript::FindPlayer(); }
void PlaySoundNearPlayer::OnEnable() { player_ = EnemyScript::FindPlayer(); }
void PlaySoundNearPlayer::Start() { player_ = EnemyScript::FindPlayer(); }

void PlaySoundNearPlayer::Update() {
    engine::GameObject* runner = player_.get();
    if (!runner) return;
    const float d = glm::length(runner->transform().position() - transform().position());
    if (hasPlayed) {
        // With the defaults it plays below 10 and re-arms above 12, so hovering around 10 does not
        // repeat it.
        if (d > triggerDistance + resetBuffer) hasPlayed = false;
    } else if (d < triggerDistance) {
        PlayAnimalSound();
        hasPlayed = true;
    }
}

void PlaySoundNearPlayer::PlayAnimalSound() const {
    AudioManager* hub = AudioManager::Instance();
    for (const AnimalSound& sound : kSounds) {
        if (!EqualsLower(animalName, sound.name)) continue;
        // A known name returns even without an AudioManager, so the warning below is kept for
        // unknown names.
        if (hub) (hub->*sound.play)();
        return;
    }
    if (EqualsLower(animalName, "slime")) {
        if (hub) hub->PlaySFXByName("SlimeSound");
        return;
    }
    engine::Log::Warning("⚠️ ยังไม่มีเสียงสำหรับสัตว์ชื่อ: " + animalName);
}

}  // namespace game
