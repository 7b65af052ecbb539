/*
 * Plays a character's voice lines in answer to its events. Spawn subscribes the handlers, then
 * StatsInitialized copies the voice group and joins the idle and attack chances, which static maps
 * share by kind. Idle and attack lines roll against that shared chance before they play, while
 * pain and death lines leave the check to the sound manager. Return gives the share back, so each
 * join is matched by one leave.
 */
#include "Characters/Controller/VoiceController.h"

#include <algorithm>

#include "Characters/Common/Character.h"
#include "Characters/Controller/EventManager.h"
#include "Commons/Sounds/SoundManager.h"

namespace Characters::Controller {

using Commons::Sounds::SoundHandle;
using Commons::Sounds::SoundManager;

std::map<std::string, VoiceTriggerData> VoiceController::AttackSoundProbability;
std::map<std::string, VoiceTriggerData> VoiceController::IdeleSoundProbability;
std::map<std::string, VoiceTriggerData> VoiceController::DeathSoundProbability;
std::map<std::string, VoiceTriggerData> VoiceController::ReceiveDamageSoundProbability;

namespace {
void Join(std::map<std::string, VoiceTriggerData>& map, const std::string& kind, float chance, const char* suffix) {
    auto it = map.find(kind);
    if (it != map.end()) {
        // n counts those already joined, so the second member divides the original chance by 1.5
        // and the third by 2. The chance passed by a later member is ignored; the first one
        // created the entry.
        const int n = it->second.count;
        it->second.count = n + 1;
        it->second.probability.ResetProbability(it->second.probability.Original() / std::max(1 + 0.5f * n, 1.0f));
        return;
    }
    map.emplace(kind, VoiceTriggerData{1, Core::ToolKits::Probability(chance, kind + suffix, Engine::Random::Stream::Presentation)});
}

void Leave(std::map<std::string, VoiceTriggerData>& map, const std::string& kind) {
    auto it = map.find(kind);
    if (it == map.end()) return;
    // The last member removes the entry, so the next one to join starts again from its own
    // configured chance.
    if (it->second.count <= 1) {
        map.erase(it);
        return;
    }
    it->second.count -= 1;
    const int count = it->second.count;
    it->second.probability.ResetProbability(count > 0 ? it->second.probability.Original() / static_cast<float>(count) : 0);
}

SoundHandle Play(const Items::Cards::CardData::VoiceSound& sound, bool probabilityCheck) {
    if (sound.soundGroup.empty()) return {};
    SoundManager* sounds = SoundManager::Instance();
    if (!sounds) return {};
    return sounds->PlaySound(sound.soundGroup, probabilityCheck);
}
}  // namespace

VoiceController::VoiceController(Common::Character& character) : _character(&character) {}

std::string VoiceController::Kind() const { return _character->GetNode().Name(); }

// Subscribes anew in each life, which relies on the character having emptied its events before
// this runs; otherwise the handlers would be added twice.
void VoiceController::Spawn() {
    EventManager& events = *_character->eventManager;
    events.OnAttackStart.Add(this, &VoiceController::OnAttackStart);
    events.OnDeath.Add(this, &VoiceController::OnDeath);
    events.OnReceiveDamage.Add(this, &VoiceController::OnReceiveDamage);
}

void VoiceController::StatsInitialized() {
    // The group has to be copied before the chances are joined, since they are read from it.
    if (const Items::Cards::CardData* data = _character->characterData()) _voiceGroup = data->voiceGroup;
    InitializeVoiceProbability();
}

void VoiceController::InitializeVoiceProbability() {
    // A second initialisation in the same life would count this character twice.
    if (_joined) ReturnVoiceProbability();
    const std::string kind = Kind();
    Join(AttackSoundProbability, kind, _voiceGroup.attackSounds.probability, "_AttackSounds");
    Join(IdeleSoundProbability, kind, _voiceGroup.idleSounds.probability, "_IdleSounds");
    _joined = true;
}

void VoiceController::ReturnVoiceProbability() {
    if (!_joined) return;
    _joined = false;
    // The name is the map key, so it must be the same here as when the share was taken.
    const std::string kind = Kind();
    Leave(AttackSoundProbability, kind);
    Leave(IdeleSoundProbability, kind);
}

void VoiceController::TriggerIdleSoundCheck() {
    auto it = IdeleSoundProbability.find(Kind());
    if (it != IdeleSoundProbability.end() && it->second.probability.IsTrigger()) PlayIdleSound();
}

void VoiceController::OnAttackStart(const std::vector<Common::Character*>&, float) {
    auto it = AttackSoundProbability.find(Kind());
    if (it != AttackSoundProbability.end() && it->second.probability.IsTrigger()) PlayAttackSound();
}

void VoiceController::OnReceiveDamage(Common::Character*, float) { PlayReceiveDamageSound(); }

void VoiceController::OnDeath(bool isNaturalDeath) {
    // Cuts off the idle, attack and pain lines before the death line starts; StopSound does not
    // touch the death line itself.
    StopSound(0);
    if (isNaturalDeath) PlayDeathSound();
}

// Passes false because the trigger methods have already rolled the shared chance; a second check
// would make the line rarer.
SoundHandle VoiceController::PlayIdleSound() { return _idleSound = Play(_voiceGroup.idleSounds, false); }
SoundHandle VoiceController::PlayAttackSound() { return _attackSound = Play(_voiceGroup.attackSounds, false); }
SoundHandle VoiceController::PlayReceiveDamageSound() {
    return _receiveDamageSound = Play(_voiceGroup.receiveDamageSounds, true);
}
SoundHandle VoiceController::PlayDeathSound() { return _deathSound = Play(_voiceGroup.deathSounds, true); }

void VoiceController::StopSound(float fadeDuration) {
    _idleSound.Stop(fadeDuration);
    _attackSound.Stop(fadeDuration);
    _receiveDamageSound.Stop(fadeDuration);
}

}  // namespace Characters::Controller
