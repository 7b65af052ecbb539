#pragma once
// A device without sound output for headless runs and tests: each voice keeps its position, which
// advances by the real frame time x pitch while it plays. It detects a clip's end and a loop's wrap
// the same way a device does, so everything above it behaves as with sound.
#include <cstddef>

#include "audio/SoftwareAudioDevice.h"

namespace Engine {

class NullAudioDevice final : public SoftwareAudioDevice {
public:
    // 0 means no limit; a limit lets tests exercise a device that refuses voices.
    explicit NullAudioDevice(size_t maxVoices = 0) : SoftwareAudioDevice(maxVoices) {}
    const char* Name() const override { return "null"; }
    // A voice started since the last phase waits this one out: it starts advancing from the next.
    void Update(double realDt) override;
};

}  // namespace Engine
