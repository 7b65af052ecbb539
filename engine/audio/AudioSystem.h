#pragma once
// Internal: the audio system's access to sources (registry, device updates). Not for game code.
namespace Engine {
class SoundSource;
class AudioDevice;
struct AudioSystemAccess {
    static void Register(SoundSource* s);
    static void Unregister(SoundSource* s);
    static void Refresh(SoundSource& s, AudioDevice& device, bool mixerMoved);
    static void DropVoice(SoundSource& s);
};
}  // namespace Engine
