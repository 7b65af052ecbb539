/*
 * Keeps the current output device and a registry of sources in one shared state, and drives both
 * from the audio phase. Registering a source also installs the frame hooks on first use; each step
 * then advances the device and refreshes every source against it. Changing the device goes through
 * one swap routine, which takes the voices away from all sources before the old device is
 * destroyed.
 */
#include "audio/Audio.h"

#include <memory>
#include <vector>

#include "audio/AudioSystem.h"
#include "audio/Clips.h"
#include "audio/NullAudioDevice.h"
#include "audio/SoundSource.h"
#include "backend/openal/OpenAlDevice.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "time/Time.h"

namespace Engine {

namespace {
struct System {
    std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
    bool isNull = true;
    std::vector<SoundSource*> sources;
    // Mixer revision seen by the last Step. It starts at 0 while the mixer starts at 1, so the
    // first step counts as a mixer change.
    unsigned mixerRevision = 0;
};
// Never destroyed: sources owned by static objects may unregister after main returns.
System& S() {
    static System* s = new System;
    return *s;
}
void PhaseHook() { Audio::Step(Time::RealDt()); }
}  // namespace

void AudioSystemAccess::Register(SoundSource* s) {
    Audio::EnsureHooks();
    s->_registryIndex = S().sources.size();
    S().sources.push_back(s);
}
// Removes in constant time by moving the last source into the gap: from A, B, C, removing A leaves
// C, B, and C's index becomes 0. A source not found at its own index is ignored.
void AudioSystemAccess::Unregister(SoundSource* s) {
    auto& v = S().sources;
    size_t i = s->_registryIndex;
    if (i >= v.size() || v[i] != s) return;
    v[i] = v.back();
    v[i]->_registryIndex = i;
    v.pop_back();
}

namespace Audio {

void EnsureHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    Frame::AddPhaseHook(Phase::Audio, &PhaseHook);
    Frame::AddResetHook(&Reset);
}

AudioDevice& Device() { return *S().device; }
const char* DeviceName() { return S().device->Name(); }
bool UsingNullDevice() { return S().isNull; }

namespace {
void SwapDevice(std::unique_ptr<AudioDevice> next, bool isNull) {
    // Every source loses its voice with the old device; sources that played stop.
    for (SoundSource* s : S().sources) AudioSystemAccess::DropVoice(*s);
    S().device = std::move(next);
    S().isNull = isNull;
}
}  // namespace

bool OpenDevice() {
    EnsureHooks();
    std::string error;
    auto dev = CreateOpenAlDevice(error);
    if (!dev) {
        Log::Warning("无法打开音频设备（{}），改用静音设备", error);
        return false;
    }
    SwapDevice(std::move(dev), false);
    return true;
}

void InstallDevice(std::unique_ptr<AudioDevice> device) {
    EnsureHooks();
    if (!device) { SwapDevice(std::make_unique<NullAudioDevice>(), true); return; }
    // Asked before the move empties the pointer. Types derived from NullAudioDevice count as null
    // too, so UseNullDevice leaves them installed.
    bool isNull = dynamic_cast<NullAudioDevice*>(device.get()) != nullptr;
    SwapDevice(std::move(device), isNull);
}

void UseNullDevice() {
    if (S().isNull) return;
    SwapDevice(std::make_unique<NullAudioDevice>(), true);
}

void Step(double realDt) {
    System& s = S();
    bool mixerMoved = Mixer::Revision() != s.mixerRevision;
    s.mixerRevision = Mixer::Revision();
    // The device advances first, so sources refresh after this frame's time has been applied.
    s.device->Update(realDt);
    for (SoundSource* src : s.sources) AudioSystemAccess::Refresh(*src, *s.device, mixerMoved);
}

size_t SourceCount() { return S().sources.size(); }
size_t PlayingCount() {
    size_t n = 0;
    for (SoundSource* s : S().sources) n += s->IsPlaying();
    return n;
}

void Reset() {
    for (SoundSource* s : S().sources) s->Stop();
    Mixer::Reset();
    Clips::ForgetFailures();
}

}  // namespace Audio
}  // namespace Engine
