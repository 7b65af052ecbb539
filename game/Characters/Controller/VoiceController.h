#pragma once
// The lines a character speaks: idle, attack, pain and death. The idle and attack chances are
// shared by every living character of one kind (the kind is the object's name, given by the pool
// from its template), so a board full of the same character does not talk all the time.
#include <map>
#include <string>
#include <vector>

#include "Characters/Common/ICharacterController.h"
#include "Commons/Sounds/SoundHandle.h"
#include "Core/ToolKits/Probability.h"
#include "Items/Cards/CardData.h"

namespace Characters::Common {
class Character;
}

namespace Characters::Controller {

struct VoiceTriggerData {
    int count = 0;
    Core::ToolKits::Probability probability;
};

class VoiceController : public Common::ICharacterController {
public:
    explicit VoiceController(Common::Character& character);

    void Start() override {}
    void Spawn() override;
    void StatsInitialized() override;
    void Update() override {}
    void Return() override { ReturnVoiceProbability(); }

    void InitializeVoiceProbability();
    void ReturnVoiceProbability();
    void TriggerIdleSoundCheck();

    void OnAttackStart(const std::vector<Common::Character*>& targets, float damage);
    void OnReceiveDamage(Common::Character* attacker, float damage);
    void OnDeath(bool isNaturalDeath);

    Commons::Sounds::SoundHandle PlayIdleSound();
    Commons::Sounds::SoundHandle PlayAttackSound();
    Commons::Sounds::SoundHandle PlayReceiveDamageSound();
    Commons::Sounds::SoundHandle PlayDeathSound();
    void StopSound(float fadeDuration);

    static std::map<std::string, VoiceTriggerData> AttackSoundProbability;
    static std::map<std::string, VoiceTriggerData> IdeleSoundProbability;
    static std::map<std::string, VoiceTriggerData> DeathSoundProbability;
    static std::map<std::string, VoiceTriggerData> ReceiveDamageSoundProbability;

private:
    std::string Kind() const;
    // Whether this controller holds a share of the chances right now, so it gives back only what
    // it took: a second return of the same life leaves the other instances' chances alone.
    bool _joined = false;
    Common::Character* _character;
    Items::Cards::CardData::VoiceGroup _voiceGroup;
    Commons::Sounds::SoundHandle _idleSound, _attackSound, _deathSound, _receiveDamageSound;
};

}  // namespace Characters::Controller
