/*
 * Admits, starts and controls sounds through one service component, cloned from a registered
 * template at program start. A request by name or id is resolved to a group, validated, optionally
 * put to a chance roll, then sent by type through PlaySoundWithType to Play. Play asks
 * CheckActiveClip for a place and a volume factor before it takes an object from the pool;
 * UpdateActiveClipCount gives that place back, so the two must agree on how each type is counted.
 * The counters are static, while the current music and voices are held as handles that go empty
 * when their play ends.
 */
#include "Commons/Sounds/SoundManager.h"

#include <algorithm>
#include <stdexcept>

#include "Commons/Sounds/Sound.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "app/App.h"
#include "assets/Assets.h"
#include "assets/Templates.h"
#include "audio/Audio.h"
#include "audio/Clip.h"
#include "camera/Camera.h"
#include "core/Frame.h"
#include "random/Random.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

namespace Commons::Sounds {

using Core::ToolKits::Log;

// Plays in progress per clip address; CheckActiveClip raises a count and UpdateActiveClipCount
// lowers it. Room is reserved up front to spare rehashing during play.
std::unordered_map<const Engine::Clip*, int> SoundManager::SFXClipCounter = [] {
    std::unordered_map<const Engine::Clip*, int> m;
    m.reserve(64);
    return m;
}();
std::unordered_map<std::string, int> SoundManager::SFXSoundGroupCounter = [] {
    std::unordered_map<std::string, int> m;
    m.reserve(128);
    return m;
}();
std::vector<const Engine::Clip*> SoundManager::EnvActiveClips = [] {
    std::vector<const Engine::Clip*> v;
    v.reserve(64);
    return v;
}();

namespace {
// Effects and interface voices are counted per group and per clip; interface voices are counted
// and released like effects so their counts always match the sounds playing.
bool CountsLikeEffect(SoundType t) {
    // CheckActiveClip and UpdateActiveClipCount both branch on this test; a type counted by one
    // but not the other would leave its counts drifting.
    return t == SoundType::UI_SFX || t == SoundType::Scene_SFX || t == SoundType::Null || t == SoundType::UI_Voice;
}
void EnsureResetHook() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Frame::AddResetHook(&SoundManager::ResetStatics);
}
}  // namespace

// Copies the authored settings and the music source, and leaves the pool, loaded data, current
// handles and _isInstance at their defaults, so a clone of the template starts with no claim to be
// the service and no sounds of its own.
SoundManager::SoundManager(const SoundManager& o)
    : Engine::Component(o),
      soundTemplate(o.soundTemplate),
      masterGroup(o.masterGroup),
      musicGroup(o.musicGroup),
      envGroup(o.envGroup),
      sfxGroup(o.sfxGroup),
      voiceGroup(o.voiceGroup),
      sfxDataPath(o.sfxDataPath),
      musicDataPath(o.musicDataPath),
      voiceDataPath(o.voiceDataPath),
      groupLibraryPath(o.groupLibraryPath),
      _musicAudioSource(o._musicAudioSource) {}

void SoundManager::ResetStatics() {
    // Playing sounds are not stopped here. One that ends while the counters are still empty lowers
    // nothing, because UpdateActiveClipCount does not go below 0.
    _combatVoiceCount = 0;
    SceneVolume = 1;
    SFXClipCounter.clear();
    SFXSoundGroupCounter.clear();
    EnvActiveClips.clear();
}

// ---- program start ------------------------------------------------------------------------------

void SoundManager::BuildTemplate(Engine::Node& root) {
    SoundManager* mgr = root.Add<SoundManager>();
    Engine::Node* child = root.CreateChild("Sound");
    child->Activate(false);
    mgr->soundTemplate = child->Add<Sound>();
}

void SoundManager::Install() {
    EnsureResetHook();
    // The content check loads the sound data sets too (and so every clip they name).
    Engine::Assets::DeclareFile<SoundData>(kSfxDataPath);
    Engine::Assets::DeclareFile<SoundData>(kMusicDataPath);
    Engine::Assets::DeclareFile<SoundData>(kVoiceDataPath);
    Engine::Assets::DeclareFile<SoundGroupLibrary>(kGroupLibraryPath);
    if (!Engine::Templates::Contains(kTemplatePath)) Engine::Templates::Register(kTemplatePath, &BuildTemplate);
    // Install can run more than once, at static initialization and from a direct call, but
    // Initialize is to be hooked to startup once.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::App::OnStartup(&SoundManager::Initialize);
    }
}

void SoundManager::Initialize() {
    if (Instance()) return;
    Engine::Node* tmpl = Engine::Templates::Get(kTemplatePath);
    if (!tmpl) return;  // no service template: the game runs silent
    // A real device only with a window; headless runs keep the null device.
    if (!Engine::App::IsHeadless() && Engine::Audio::UsingNullDevice()) Engine::Audio::OpenDevice();
    Engine::Clone(*tmpl, nullptr, "[SoundManager]");
}

void SoundManager::OnCreate() {
    EnsureResetHook();
    // A second service destroys its own node and leaves before _isInstance is set, so its
    // OnDestroying does not clear the real instance.
    if (Instance() && Instance() != this) {
        Engine::Destroy(&GetNode());
        return;
    }
    Engine::Instance<SoundManager>::Set(this);
    _isInstance = true;
    GetNode().SetName("[SoundManager]");
    if (!GetNode().Parent()) GetNode().MakePersistent();
    _combatVoiceCount = 0;
    _probability = Core::ToolKits::Probability(1.0f, "SoundManager", Engine::Random::Stream::Presentation);
    soundPool = SoundPool(soundTemplate.Get(), &GetNode());
    LoadData();
}

void SoundManager::LoadData() {
    // Works on a copy, so Initialize changes this service's data and not the shared asset; a
    // missing file gives an empty set.
    auto copyOf = [](const std::string& path, SoundData& out) {
        if (auto d = Engine::Assets::Get<SoundData>(path)) out = *d;
        else out = SoundData{};
        out.Initialize();
    };
    copyOf(sfxDataPath, sfxDataSO);
    copyOf(musicDataPath, musicDataSO);
    copyOf(voiceDataPath, voiceDataSO);
    if (auto lib = Engine::Assets::Get<SoundGroupLibrary>(groupLibraryPath)) groupLibrary = *lib;
    for (auto& [id, g] : groupLibrary.groups) g.UniqueId();
}

void SoundManager::Start() {
    // Kept for the whole run: the service is never destroyed.
    Tools::GlobalEvents::OnMapZoom.Add(this, &SoundManager::OnMapZoom);
    Tools::GlobalEvents::OnGameStateChanged.Add(this, &SoundManager::OnGameStateChanged);
}

void SoundManager::OnDestroying() {
    if (!_isInstance) return;
    Tools::GlobalEvents::OnMapZoom.Remove(this, &SoundManager::OnMapZoom);
    Tools::GlobalEvents::OnGameStateChanged.Remove(this, &SoundManager::OnGameStateChanged);
    Engine::Instance<SoundManager>::ClearIf(this);
}

void SoundManager::OnGameStateChanged(bool started) {
    if (!started) return;
    if (Engine::Camera* cam = Engine::Scenes::MainCamera()) ResetSceneVolume(cam->size);
}

// ---- routing ------------------------------------------------------------------------------------

Engine::AudioBus SoundManager::GetMixer(SoundType soundType) const {
    switch (soundType) {
        case SoundType::Null:
        case SoundType::UI_SFX:
        case SoundType::Scene_SFX: return sfxGroup;
        case SoundType::Music: return musicGroup;
        case SoundType::UI_Voice:
        case SoundType::Scene_Voice: return voiceGroup;
        case SoundType::Scene_Env: return envGroup;
    }
    throw std::out_of_range("soundType");
}

namespace {
bool Covers(MixerType type, SoundType t) {
    // SoundType::Null belongs to no family, so callers can pass it to check the family alone: a
    // valid one returns false, an unknown one throws.
    switch (type) {
        case MixerType::Music: return t == SoundType::Music;
        case MixerType::SFX: return t == SoundType::UI_SFX || t == SoundType::Scene_SFX || t == SoundType::Scene_Env;
        case MixerType::Voice: return t == SoundType::UI_Voice || t == SoundType::Scene_Voice;
    }
    throw std::out_of_range("type");
}
}  // namespace

// ---- playing ------------------------------------------------------------------------------------

const Audio* SoundManager::GetValidAudio(const std::vector<Audio>& audios) {
    if (audios.empty()) return nullptr;
    return &audios[size_t(Engine::Random::Int(Engine::Random::Stream::Presentation, 0, int(audios.size())))];
}

bool SoundManager::ValidateSoundGroup(const SoundGroup* group) {
    // All or nothing: one audio without a clip refuses the whole group, even when the others could
    // play. An empty group is refused without a log entry, a missing clip with one.
    if (!group || group->audios.empty()) return false;
    for (const Audio& a : group->audios)
        if (!a.clip) {
            Log::Error("音频组 " + group->UniqueId() + " 有效音频为空");
            return false;
        }
    return true;
}

SoundHandle SoundManager::PlaySound(SoundName soundName, MixerType type, bool probabilityCheck) {
    const SoundData* data = nullptr;
    switch (type) {
        case MixerType::Music: data = &musicDataSO; break;
        case MixerType::SFX: data = &sfxDataSO; break;
        case MixerType::Voice: data = &voiceDataSO; break;
        default: throw std::out_of_range("type");
    }
    const SoundGroup* g = data->GetSoundList(soundName);
    if (!g) return {};
    return PlaySound(*g, probabilityCheck);
}

SoundHandle SoundManager::PlaySound(std::string_view groupId, bool probabilityCheck) {
    const SoundGroup* g = groupLibrary.Find(groupId);
    if (!g) {
        Log::Warning("音频组 {} 不存在", groupId);
        return {};
    }
    return PlaySound(*g, probabilityCheck);
}

SoundHandle SoundManager::PlaySound(const SoundGroup& soundGroup, bool probabilityCheck) {
    // Validation comes before the roll, so a group that cannot play does not disturb the shared
    // chance state.
    if (!ValidateSoundGroup(&soundGroup)) return {};
    if (probabilityCheck && soundGroup.probability < 1.0f) {
        // One shared chance object: the misses carry over from earlier checks of any group.
        if (!_probability.ResetProbability(soundGroup.probability).IsTrigger()) return {};
    }
    // The limit of 3 applies to effects and voices. For music and environment the 1 has no
    // bearing, since CheckActiveClip settles those types before it reads maxCount.
    switch (soundGroup.soundType) {
        case SoundType::UI_SFX:
        case SoundType::Scene_SFX: return PlaySoundWithType(soundGroup, 3);
        case SoundType::Music: {
            // The old track has to be stopped before the assignment below drops its handle. It
            // fades while the new one starts, so the two can overlap; if the new play is refused,
            // _musicSound ends up empty.
            _musicSound.Stop(1.5f);
            _musicSound = PlaySoundWithType(soundGroup, 1);
            return _musicSound;
        }
        case SoundType::UI_Voice:
        case SoundType::Scene_Voice: {
            // The new voice is admitted first, so a refused request leaves the current voice
            // playing and its handle in place.
            SoundHandle h = PlaySoundWithType(soundGroup, 3);
            if (!h) return h;
            if (soundGroup.soundType == SoundType::Scene_Voice) {
                _sceneVoiceSound = h;
            } else {
                // Only one interface voice at a time: the previous one stops at once.
                if (!(_uiVoiceSound == h)) _uiVoiceSound.Stop(0);
                _uiVoiceSound = h;
            }
            return h;
        }
        case SoundType::Scene_Env: return PlaySoundWithType(soundGroup, 1);
        default:
            Log::Warning("语音类型错误: {}", int(soundGroup.soundType));
            return {};
    }
}

SoundHandle SoundManager::PlaySoundWithType(const SoundGroup& soundGroup, int maxCount) {
    switch (soundGroup.playType) {
        case PlayType::RandomOne: {
            const Audio* a = GetValidAudio(soundGroup.audios);
            if (!a) return {};
            return Play(soundGroup, *a, soundGroup.soundType, maxCount, true);
        }
        case PlayType::Queue: {
            if (soundGroup.audios.empty()) return {};
            // Starts the first audio with autoRecycle off, because the object has to outlast that
            // clip: SequenceRoutine puts the following clips on the same play.
            SoundHandle h = Play(soundGroup, soundGroup.audios.front(), soundGroup.soundType, maxCount, false);
            if (h) Engine::StartRoutine(*this, SequenceRoutine(h, soundGroup.audios));
            return h;
        }
    }
    throw std::out_of_range("playType");
}

SoundHandle SoundManager::Play(const SoundGroup& soundGroup, const Audio& audioPlay, SoundType soundType, int maxCount,
                               bool autoRecycle) {
    float volumeFactor = 1;
    // Looked up before admission, so that a throw for an unknown type leaves no count raised.
    Engine::AudioBus bus = GetMixer(soundType);
    if (!CheckActiveClip(audioPlay, soundGroup, maxCount, volumeFactor)) return {};
    Sound* s = soundPool.Spawn();
    if (!s) {
        // No sound object to play on: give the admission back.
        UpdateActiveClipCount(audioPlay.clip, soundGroup);
        return {};
    }
    SoundParms parms;
    parms.mixer = bus;
    parms.loop = soundGroup.loop;
    parms.randomPitch = soundType == SoundType::UI_SFX;
    parms.autoRecycle = autoRecycle;
    parms.volumeFactor = volumeFactor;
    // The count must be released for the clip admitted here, and SequenceRoutine later swaps the
    // source's clip, so the sound is told which one was counted.
    s->SetCounted(audioPlay.clip);
    s->Play(audioPlay, soundGroup, parms);
    return s->Handle();
}

bool SoundManager::CheckActiveClip(const Audio& audioPlay, const SoundGroup& soundGroup, int maxCount,
                                   float& volumeFactor) {
    volumeFactor = 1;
    SoundType t = soundGroup.soundType;
    const Engine::Clip* clip = audioPlay.clip;
    if (t == SoundType::Music) return true;
    if (t == SoundType::Scene_Env) {
        if (std::find(EnvActiveClips.begin(), EnvActiveClips.end(), clip) != EnvActiveClips.end()) return false;
        EnvActiveClips.push_back(clip);
        return true;
    }
    int m = std::max(maxCount, 1);
    if (t == SoundType::Scene_Voice) {
        if (_combatVoiceCount >= m) return false;
        // Indexed by the scene voices already playing: with a limit of 3 they start at 1.0, 0.8
        // and 0.6 and a fourth is refused; 0.5 needs a higher limit.
        static constexpr float kFactors[] = {1.0f, 0.8f, 0.6f, 0.5f};
        volumeFactor = kFactors[std::min(_combatVoiceCount, 3)];
        ++_combatVoiceCount;
        return true;
    }
    if (!CountsLikeEffect(t)) return true;

    const std::string& id = soundGroup.UniqueId();
    // A count that falls to 0 keeps its entry (0 reads as none playing): a full board plays and
    // ends hundreds of effects a second, and a new entry each time was an allocation each time.
    auto git = SFXSoundGroupCounter.find(id);
    int groupBefore = git == SFXSoundGroupCounter.end() ? 0 : git->second;
    if (groupBefore > 0) {
        int n = groupBefore + 1;
        // With a limit of 3 and different clips of one group, plays start at 1.0, 0.8 and 0.6; the
        // fourth makes n 4 and is refused before any count is written.
        volumeFactor = n == 2 ? 0.8f : 0.6f;
        if (n > m) return false;
        git->second = n;
    } else if (git != SFXSoundGroupCounter.end()) {
        git->second = 1;
    } else {
        SFXSoundGroupCounter[id] = 1;
    }

    // Clips have their own count because groups can share one. A clip not yet playing keeps the
    // factor set by the group, such as 0.8 for the group's second play.
    auto cit = SFXClipCounter.find(clip);
    if (cit == SFXClipCounter.end() || cit->second <= 0) {
        if (cit != SFXClipCounter.end()) cit->second = 1;
        else SFXClipCounter[clip] = 1;
        return true;
    }
    int n = cit->second + 1;
    // The clip's factor replaces the group's: the same clip twice in one group starts the second
    // at 0.7, not 0.8. This limit matters when copies come from several groups: three from one and
    // one from another make n 4, though the second group counts only 1.
    volumeFactor = n == 2 ? 0.7f : 0.4f;
    if (n > m) {
        // Too many copies of this clip: restart one of them instead of adding another.
        for (Sound* s : soundPool.Active())
            if (s->clip() == clip) { s->RePlay(); break; }
        // Refused here: the group's count goes back to what it was, so counts match the sounds.
        SFXSoundGroupCounter[id] = groupBefore;
        return false;
    }
    cit->second = n;
    return true;
}

void SoundManager::UpdateActiveClipCount(const Engine::Clip* clip, const SoundGroup& soundGroup) {
    SoundType t = soundGroup.soundType;
    // Must mirror CheckActiveClip type by type; music was admitted without a count, so there is
    // nothing to return.
    if (!clip || t == SoundType::Music) return;
    if (t == SoundType::Scene_Env) {
        auto it = std::find(EnvActiveClips.begin(), EnvActiveClips.end(), clip);
        if (it != EnvActiveClips.end()) EnvActiveClips.erase(it);
        return;
    }
    if (t == SoundType::Scene_Voice) {
        if (_combatVoiceCount > 0) --_combatVoiceCount;
        return;
    }
    if (!CountsLikeEffect(t)) return;
    auto cit = SFXClipCounter.find(clip);
    if (cit == SFXClipCounter.end() || cit->second <= 0) return;
    --cit->second;
    auto git = SFXSoundGroupCounter.find(soundGroup.UniqueId());
    if (git != SFXSoundGroupCounter.end() && git->second > 0) --git->second;
}

// Both parameters are taken by value: the coroutine goes on after the caller has returned, and a
// reference to the group's list could dangle by then.
Engine::Routine SoundManager::SequenceRoutine(SoundHandle sound, std::vector<Audio> audios) {
    if (audios.size() <= 1) co_return;
    Sound* s = sound.Get();
    if (!s) co_return;
    // Waits as long as the clip lasts at its pitch: 3 seconds at pitch 1.5 take 2. The first clip
    // is used without a null check, which relies on the group having passed ValidateSoundGroup.
    co_await Engine::RealSeconds(audios.front().clip->Length() / s->source.Pitch());
    for (size_t i = 1; i < audios.size(); ++i) {
        // The play may have been stopped meanwhile; its object may even play something else now.
        s = sound.Get();
        if (!s) co_return;
        s->source.SetClip(audios[i].clip);
        s->source.SetVolume(audios[i].volume);
        s->source.Play();
        co_await Engine::RealSeconds((audios[i].clip ? audios[i].clip->Length() : 0.0f) / s->source.Pitch());
    }
    if ((s = sound.Get())) s->Stop(0);
}

// ---- stopping, pausing ------------------------------------------------------------------------

void SoundManager::StopSound(MixerType type, float fadeDuration) {
    switch (type) {
        case MixerType::Voice:
            _sceneVoiceSound.Stop(fadeDuration);
            _uiVoiceSound.Stop(fadeDuration);
            _sceneVoiceSound.Reset();
            _uiVoiceSound.Reset();
            return;
        // Effects have no tracked handle, so this family is accepted but nothing is stopped.
        case MixerType::SFX: return;
        case MixerType::Music:
            _musicSound.Stop(fadeDuration);
            _musicSound.Reset();
            return;
    }
    throw std::out_of_range("type");
}

void SoundManager::PauseSound(MixerType type, float fadeDuration) {
    Covers(type, SoundType::Null);  // an unknown family is refused even with nothing playing
    for (Sound* s : soundPool.Active())
        if (Covers(type, s->soundGroup.soundType)) s->Pause(fadeDuration);
}

void SoundManager::UnPauseSound(MixerType type) {
    Covers(type, SoundType::Null);
    for (Sound* s : soundPool.Active())
        if (Covers(type, s->soundGroup.soundType)) s->UnPause();
}

void SoundManager::StopAllSound(float fadeDuration) {
    _musicSound.Reset();
    _sceneVoiceSound.Reset();
    _uiVoiceSound.Reset();
    // Active returns a separate list, so a stop that takes a sound out of the pool's activeSounds
    // cannot upset this loop.
    auto active = soundPool.Active();
    for (auto it = active.rbegin(); it != active.rend(); ++it) (*it)->Stop(fadeDuration);
}

namespace {
// The interface keeps running while the game is paused: a click or a popup's pop that starts with
// the pause (the gear opening the settings) must sound now, not burst out on the resume.
bool IsInterfaceSound(const Sound& s) {
    return s.soundGroup.soundType == SoundType::UI_SFX || s.soundGroup.soundType == SoundType::UI_Voice;
}
}  // namespace

void SoundManager::PauseAllSound(float fadeDuration) {
    auto active = soundPool.Active();
    for (auto it = active.rbegin(); it != active.rend(); ++it)
        if (!IsInterfaceSound(**it)) (*it)->Pause(fadeDuration);
}

void SoundManager::UnPauseAllSound() {
    auto active = soundPool.Active();
    for (auto it = active.rbegin(); it != active.rend(); ++it) (*it)->UnPause();
}

Engine::Routine SoundManager::FadeOutMusic(float duration) {
    float v = _musicAudioSource.Volume();
    double t = 0;
    for (;;) {
        // Scales from the starting volume: with a duration of 2, half a second in gives 75 percent
        // of it. A duration of 0 or less uses the ratio 1.0, which silences at once and avoids
        // dividing by zero.
        _musicAudioSource.SetVolume(float(v * (1.0 - std::clamp(duration > 0 ? t / duration : 1.0, 0.0, 1.0))));
        if (t >= duration) break;
        co_await Engine::NextFrame();
        t += Engine::Time::RealDt();
    }
    _musicAudioSource.Stop();
    // Restored after the stop, so the next use of the source does not start silent.
    _musicAudioSource.SetVolume(v);
}

// ---- zoom ---------------------------------------------------------------------------------------

float SoundManager::SceneVolumeForSize(float size) {
    // Runs from 0.2 to 1.0: size 10 or more gives 0.2, size 7 gives 0.5 + 0.2 = 0.7, and from size
    // 5.2 down the cap of 0.8 holds it at 1.0.
    return std::min(std::clamp((10.0f - size) / 6.0f, 0.0f, 1.0f), 0.8f) + 0.2f;
}

void SoundManager::OnMapZoom(float orthographicSize) {
    SceneVolume = SceneVolumeForSize(orthographicSize);
    // Computed from originVolume, so repeated zooming does not compound earlier factors.
    for (Sound* s : soundPool.Active())
        if (IsSceneSound(s->soundGroup.soundType)) s->source.SetVolume(s->originVolume * SceneVolume);
}

void SoundManager::ResetSceneVolume(float orthographicSize) { OnMapZoom(orthographicSize); }

}  // namespace Commons::Sounds

namespace {
// The service template and its program-start hook are in place whatever the game links.
[[maybe_unused]] const bool g_soundManagerInstalled = (Commons::Sounds::SoundManager::Install(), true);
}  // namespace
