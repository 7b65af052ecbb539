#pragma once
// The bus tree every source plays through: Master -> {Music, Env, SFX, Voice}. Each bus has a gain
// in dB; a source's effective gain is its volume times the linear gains of its bus and the buses
// above it. Exposed parameters (the settings' sliders write them in dB):
//   "MasterVolume" -> Master, "MusicVolume" -> Music, "SFXVolume" -> SFX, Env and Voice.
#include <string_view>

namespace Engine {

enum class AudioBus { Master = 0, Music, Env, SFX, Voice };
constexpr int kAudioBusCount = 5;

namespace Mixer {
constexpr float kMinDb = -80.0f;
constexpr float kMaxDb = 20.0f;

// Unknown names are refused (false, warning). dB is clamped to [kMinDb, kMaxDb]; NaN counts as the
// minimum, so a broken setting mutes instead of blasting.
bool SetParam(std::string_view name, float dB);
bool GetParam(std::string_view name, float& dB);

float BusDb(AudioBus bus);
// Linear gain of the bus alone, and the product down from Master.
float BusGain(AudioBus bus);
float ChainGain(AudioBus bus);
const char* BusName(AudioBus bus);

float DbToGain(float dB);
// Bumped on every change, so the audio phase recomputes gains only when something moved.
unsigned Revision();
void Reset();  // every bus back to 0 dB
}  // namespace Mixer

}  // namespace Engine
