#pragma once
// The OpenAL Soft device. This header stays free of OpenAL types so the rest of the engine never
// sees them.
#include <memory>
#include <string>

namespace Engine {
class AudioDevice;
// Opens the default device and a context; null with the reason in `error` when there is none.
std::unique_ptr<AudioDevice> CreateOpenAlDevice(std::string& error);
}  // namespace Engine
