// Scene data of the sound hub and the particle-effects service: their
// objects and sources, a named placeholder clip for every sound the game
// plays, and a keyed effect template for every effect it spawns.
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Prefab.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {

engine::AudioClipPtr Clip(const std::string& name, float seconds) { return engine::MakeAudioClip(name, seconds); }

// Clip fields of the hub with their placeholder lengths (seconds).
const std::vector<std::pair<const char*, float>> kHubClips = {
    {"backGroundMusic", 96.f}, {"slideFx", 0.5f},     {"stumbleFx", 0.6f},    {"magnetFx", 0.9f},
    {"coinFx", 0.25f},         {"heartPickFx", 0.8f}, {"horseFx", 1.4f},      {"Deer", 1.2f},
    {"Tiger", 1.6f},           {"car1", 1.5f},        {"car2", 1.5f},         {"car3", 1.5f},
    {"car4", 1.5f},            {"police", 2.f},       {"UFO", 2.f},           {"wingsFx", 1.1f},
    {"painFx", 0.6f},          {"bombFx", 1.3f},      {"bomb2Fx", 1.2f},      {"immortalFx", 1.2f},
    {"roarFx", 2.2f},          {"superJump", 0.9f},   {"slidePage", 0.4f},    {"zorbelScream", 1.5f},
    {"click1", 0.12f},         {"click2", 0.12f},     {"click3", 0.1f},       {"pickUpItem", 0.6f},
    {"fastFall", 1.f},         {"victory", 3.f},      {"lose", 2.8f},         {"respawn", 1.6f},
    {"Shield", 1.f},           {"Speed", 1.f},        {"Shoot", 0.3f},        {"Reload", 0.8f},
    {"outOfAmmo", 0.3f},       {"AlienShoot", 0.7f},  {"SlimeSound", 1.f},    {"RoarMonster", 2.f},
    {"SlimeDead", 0.8f},       {"BossSpawning", 2.5f}, {"coins", 1.2f},       {"Ding", 0.5f},
    {"slimeDie", 1.2f},        {"slimeBorn", 1.5f},   {"slimeAttack", 0.8f},  {"SlimeHit", 0.3f},
    {"Rabbit1", 1.2f},         {"Rabbit2", 0.9f},     {"Rabbit3", 1.5f},      {"ReachLineFx", 1.4f},
    {"Cloth", 0.5f},           {"RewardBoss", 2.f},   {"CriticalFx", 0.5f},   {"DodgeFx", 0.5f},
    {"biome1", 2.f},           {"biome2", 2.f},       {"summon_bat", 1.5f},   {"batMissile", 1.f},
    {"ufo_spawn", 1.5f},       {"ufo_spawn2", 2.f},   {"ufo_attack", 1.2f},   {"ufo_dead", 2.f},
    {"lava_burn", 0.8f},
};

const std::vector<const char*> kVoicePrefixes = {"dovrin_", "tovik_", "gulvane_", "feblo_", "okkado_", "Zinnet_"};
const std::vector<const char*> kPickupLines = {"pickupMagnet", "pickupHeart", "pickupFly", "pickupBomb",
                                               "pickupBullet", "pickupBoot",  "pickupStar"};

void FillVoices(AudioManager& hub, const std::string& prefix) {
    auto list = [&](const char* kind, int count, float seconds) {
        std::vector<engine::AudioClipPtr> clips;
        for (int i = 1; i <= count; ++i) clips.push_back(Clip(prefix + kind + std::to_string(i), seconds));
        return clips;
    };
    *hub.ClipListField(prefix + "jumpSounds") = list("jump", 3, 0.4f);
    *hub.ClipListField(prefix + "hurtSounds") = list("hurt", 3, 0.6f);
    *hub.ClipListField(prefix + "failSounds") = list("fail", 2, 1.2f);
    *hub.ClipListField(prefix + "bossKillSounds") = list("bossKill", 3, 1.5f);
    for (const char* line : kPickupLines) *hub.ClipField(prefix + line) = Clip(prefix + line, 1.f);
    *hub.ClipField(prefix + "meetBoss") = Clip(prefix + "meetBoss", 1.5f);
    *hub.ClipField(prefix + "respawnSound") = Clip(prefix + "respawnSound", 1.2f);
}

engine::AudioSource* AddSource(GameSceneBuilder& b, engine::GameObject* hub, const char* name) {
    auto* source = b.Create(name, hub)->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    return source;
}

// A template whose root carries a particle system of `duration` seconds whose
// particles live at most `lifetime` seconds.
engine::PrefabPtr Effect(const std::string& key, float duration, float lifetime, bool loop = false) {
    return engine::MakePrefab(key, [duration, lifetime, loop](engine::GameObject& root) {
        auto* system = root.AddComponent<engine::ParticleSystem>();
        system->duration = duration;
        system->startLifetimeMax = lifetime;
        system->loop = loop;
    });
}

}  // namespace

void buildEffects(GameSceneBuilder& b) {
    // Kept across reloads, so a root object of its own.
    engine::GameObject* hubObject = b.Create("AudioManager");
    auto* hub = hubObject->AddComponent<AudioManager>();
    hub->sfxSource = AddSource(b, hubObject, "SFX");
    hub->coinSource = AddSource(b, hubObject, "Coin");
    hub->backgroundSpeaker = AddSource(b, hubObject, "Music");
    for (auto& [field, seconds] : kHubClips) {
        AudioManager::Clip* clip = hub->ClipField(field);
        b.Require(clip != nullptr, std::string("AudioManager.") + field);
        if (clip) *clip = Clip(field, seconds);
    }
    hub->jumpFx = {Clip("jumpFx1", 0.3f), Clip("jumpFx2", 0.3f)};
    for (const char* prefix : kVoicePrefixes) FillVoices(*hub, prefix);

    engine::GameObject* effectsObject = b.Create("ParticlesManager");
    auto* effects = effectsObject->AddComponent<ParticlesManager>();
    effects->particles = {
        {"Explosion", Effect("Explosion", 1.f, 1.5f)},
        {"RandomExplode", Effect("RandomExplode", 1.f, 1.5f)},
        {"MagicExplode", Effect("MagicExplode", 0.8f, 1.2f)},
        {"SlimeDead", Effect("SlimeDead", 0.6f, 1.f)},
        {"BlockHit", Effect("BlockHit", 0.5f, 0.8f)},
        {"HeartHeal", Effect("HeartHeal", 1.f, 1.f)},
        {"Respawn", Effect("Respawn", 1.5f, 1.f)},
        {"GroundHit", Effect("GroundHit", 0.6f, 1.f)},
        {"FireWork", Effect("FireWork", 2.f, 2.f)},
        {"ItemGrow", Effect("ItemGrow", 1.f, 1.f)},
        {"teleporting", Effect("teleporting", 1.5f, 1.f)},
        {"wow", Effect("wow", 0.8f, 0.7f)},
        // Trails: the run context makes and destroys these copies itself.
        {"Fly", Effect("Fly", 1.f, 0.5f, true)},
        {"SwordSwing", Effect("SwordSwing", 1.f, 0.4f, true)},
    };
    // Storage for the copies alive at once: a wing landing's blast plays an
    // explosion at every obstacle it clears; the others come a few at a time.
    // Bent copies have a template of their own (its storage holds the curve).
    for (ParticleEntry& entry : effects->particles) {
        entry.curvedTemplate = ParticlesManager::WithCurve(entry.effectTemplate);
        const size_t copies = entry.key == "Explosion" ? 12 : 2;
        b.world.Prewarm(entry.effectTemplate, copies);
        b.world.Prewarm(entry.curvedTemplate, copies);
    }
}

}  // namespace game
