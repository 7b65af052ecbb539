#pragma once
// What every sound decoder promises, checked by the WAV and Ogg fuzz targets alike.
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "audio/Clip.h"

namespace Fuzz {

using ClipDecoder = std::shared_ptr<Engine::Clip> (*)(std::string, std::span<const uint8_t>, std::string&);

// A decoded clip must be playable (channels and rate known, whole frames of samples); a refusal
// must say why.
inline void CheckDecoder(ClipDecoder decode, const char* name, const uint8_t* data, size_t size) {
    static const bool ready = (Quiet(), true);
    (void)ready;
    std::string error;
    auto clip = decode(name, std::span<const uint8_t>(data, size), error);
    if (clip) {
        if (clip->Channels() < 1 || clip->Channels() > 2 || clip->SampleRate() <= 0) std::abort();
        if (clip->Samples().size() % size_t(clip->Channels()) != 0) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
}

}  // namespace Fuzz
