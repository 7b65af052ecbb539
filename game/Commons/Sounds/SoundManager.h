#pragma once
// The program-wide audio service: plays sound groups by name or directly through the mixer groups,
// keeps one current music track, scene voice and interface voice, limits how many copies of one
// effect or voice play at once (extra copies play quieter), lowers world sounds as the map camera
// zooms out, and stops, pauses and resumes sounds by family. Created before the first scene and
// kept for the whole run.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Commons/Sounds/MixerType.h"
#include "Commons/Sounds/SoundData.h"
#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Commons/Sounds/SoundHandle.h"
#include "Commons/Sounds/SoundName.h"
#include "Commons/Sounds/SoundPool.h"
#include "Core/ToolKits/Probability.h"
#include "audio/Mixer.h"
#include "audio/SoundSource.h"
#include "core/Core.h"
#include "routines/Routine.h"

namespace Engine {
class Clip;
}

namespace Commons::Sounds {

class Sound;

class SoundManager : public Engine::Component {
    BF_COMPONENT(SoundManager)
public:
    static constexpr const char* kTemplatePath = "Prefabs/SoundManager";
    static constexpr const char* kSfxDataPath = "SO/Sounds/SFXData";
    static constexpr const char* kMusicDataPath = "SO/Sounds/MusicData";
    static constexpr const char* kVoiceDataPath = "SO/Sounds/VoiceData";
    static constexpr const char* kGroupLibraryPath = SoundGroupLibrary::kAssetPath;

    SoundManager() = default;
    SoundManager(const SoundManager& o);

    static SoundManager* Instance() { return Engine::Instance<SoundManager>::Get(); }

    // ---- authored in the service template ----
    Engine::Ref<Sound> soundTemplate;
    Engine::AudioBus masterGroup = Engine::AudioBus::Master, musicGroup = Engine::AudioBus::Music,
                     envGroup = Engine::AudioBus::Env, sfxGroup = Engine::AudioBus::SFX,
                     voiceGroup = Engine::AudioBus::Voice;
    std::string sfxDataPath = kSfxDataPath;
    std::string musicDataPath = kMusicDataPath;
    std::string voiceDataPath = kVoiceDataPath;
    std::string groupLibraryPath = kGroupLibraryPath;

    // ---- run-time state ----
    SoundData sfxDataSO, musicDataSO, voiceDataSO;
    SoundGroupLibrary groupLibrary;
    SoundPool soundPool;

    static inline int _combatVoiceCount = 0;
    static inline float SceneVolume = 1;
    static std::unordered_map<const Engine::Clip*, int> SFXClipCounter;
    static std::unordered_map<std::string, int> SFXSoundGroupCounter;
    static std::vector<const Engine::Clip*> EnvActiveClips;

    // ---- program start ----
    // Registers the service template and the program-start hook (the game's main calls it once).
    static void Install();
    static void Initialize();
    // The template's contents: the service with its sound template child.
    static void BuildTemplate(Engine::Node& root);

    // ---- playing ----
    SoundHandle PlaySound(SoundName soundName, MixerType type, bool probabilityCheck);
    SoundHandle PlaySound(const SoundGroup& soundGroup, bool probabilityCheck);
    // A group of the library by its id (character voices, effect and interface sounds).
    SoundHandle PlaySound(std::string_view groupId, bool probabilityCheck);
    SoundHandle PlaySoundWithType(const SoundGroup& soundGroup, int maxCount);
    SoundHandle Play(const SoundGroup& soundGroup, const Audio& audioPlay, SoundType soundType, int maxCount,
                     bool autoRecycle);
    const SoundGroup* FindGroup(std::string_view groupId) const { return groupLibrary.Find(groupId); }

    // ---- stopping, pausing ----
    void StopSound(MixerType type, float fadeDuration);
    void PauseSound(MixerType type, float fadeDuration);
    void UnPauseSound(MixerType type);
    void StopAllSound(float fadeDuration);
    void PauseAllSound(float fadeDuration);
    void UnPauseAllSound();

    // ---- zoom ----
    void OnMapZoom(float orthographicSize);
    // A battle starts with the scene volume of its own camera, not the one the last battle was
    // left at.
    void ResetSceneVolume(float orthographicSize);
    static float SceneVolumeForSize(float orthographicSize);

    // ---- helpers ----
    static const Audio* GetValidAudio(const std::vector<Audio>& audios);
    static bool ValidateSoundGroup(const SoundGroup* group);
    Engine::AudioBus GetMixer(SoundType soundType) const;
    bool CheckActiveClip(const Audio& audioPlay, const SoundGroup& soundGroup, int maxCount, float& volumeFactor);
    static void UpdateActiveClipCount(const Engine::Clip* clip, const SoundGroup& soundGroup);
    Engine::Routine SequenceRoutine(SoundHandle sound, std::vector<Audio> audios);
    Engine::Routine FadeOutMusic(float duration);

    // Current tracks (empty once they finish).
    const SoundHandle& CurrentMusic() const { return _musicSound; }
    const SoundHandle& CurrentSceneVoice() const { return _sceneVoiceSound; }
    const SoundHandle& CurrentUiVoice() const { return _uiVoiceSound; }
    Engine::SoundSource& MusicAudioSource() { return _musicAudioSource; }
    Core::ToolKits::Probability& SharedProbability() { return _probability; }

    // Drops every counter and the scene volume (program reset between tests).
    static void ResetStatics();

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void OnGameStateChanged(bool started);
    void LoadData();

    SoundHandle _sceneVoiceSound, _uiVoiceSound, _musicSound;
    Engine::SoundSource _musicAudioSource;
    Core::ToolKits::Probability _probability{1.0f, "SoundManager", Engine::Random::Stream::Presentation};
    bool _isInstance = false;
};

}  // namespace Commons::Sounds
