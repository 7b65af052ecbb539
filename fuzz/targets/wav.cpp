// WAV clips (a player's or a mod's sound files): decoded, and the result's shape checked.
#include <cstdlib>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "audio/Clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Fuzz::Quiet(), true);
    (void)ready;
    std::string error;
    auto clip = Engine::Clip::DecodeWav("fuzz.wav", std::span<const uint8_t>(data, size), error);
    if (clip) {
        // A decoded clip must be playable: channels and rate known, whole frames of samples.
        if (clip->Channels() < 1 || clip->Channels() > 2 || clip->SampleRate() <= 0) std::abort();
        if (clip->Samples().size() % size_t(clip->Channels()) != 0) std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal must say why
    }
    return 0;
}
