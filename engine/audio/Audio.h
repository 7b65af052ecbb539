#pragma once
// The audio system: the current device, every live source, and the audio phase. Headless runs and
// tests use the null device, which plays nothing but advances play time exactly like a device;
// the desktop game opens OpenAL Soft at start-up and falls back to the null device if it cannot.
#include <cstddef>
#include <memory>
#include <string>

namespace Engine {
class AudioDevice;
}

namespace Engine::Audio {

// Opens the default OpenAL device. On failure logs a warning, keeps the null device, returns false.
bool OpenDevice();
void UseNullDevice();
// Tests: a device of their own (for example a null device that refuses voices). Null restores the
// default null device.
void InstallDevice(std::unique_ptr<AudioDevice> device);
bool UsingNullDevice();
AudioDevice& Device();
const char* DeviceName();

// The audio phase: gains (when anything changed), streams, play states. The frame loop calls it
// through the Audio phase hook with the real frame time; tests without a frame loop may call it.
void Step(double realDt);

size_t SourceCount();
size_t PlayingCount();

// Program reset (between tests): stops every source, puts every bus back to 0 dB and forgets
// which clip files were reported missing. Clips stay loaded; the device stays open.
void Reset();
// Idempotent: registers the audio phase and reset hooks with the frame loop.
void EnsureHooks();

}  // namespace Engine::Audio
