// WAV clips (a player's or a mod's sound files): decoded, and the result's shape checked.
#include "ClipCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::CheckDecoder(&Engine::Clip::DecodeWav, "fuzz.wav", data, size);
    return 0;
}
