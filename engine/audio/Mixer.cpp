/*
 * Stores one dB level per bus and converts it to linear gain whenever a gain is read. Writes go by
 * parameter name through a table that maps each name to the buses it drives, and they raise a
 * revision counter when a level changes. A caller that remembers the last revision can tell from
 * it whether gains need recomputing.
 */
#include "audio/Mixer.h"

#include <array>
#include <cmath>

#include "log/Log.h"

namespace Engine::Mixer {
namespace {
std::array<float, kAudioBusCount> g_db{};
unsigned g_revision = 1;

struct Param {
    std::string_view name;
    std::array<bool, kAudioBusCount> drives;
};
// The first bus a parameter drives is the one GetParam reports.
constexpr Param kParams[] = {
    {"MasterVolume", {true, false, false, false, false}},
    {"MusicVolume", {false, true, false, false, false}},
    {"SFXVolume", {false, false, true, true, true}},
};
const Param* FindParam(std::string_view name) {
    for (const Param& p : kParams)
        if (p.name == name) return &p;
    return nullptr;
}
}  // namespace

float DbToGain(float dB) { return std::pow(10.0f, dB / 20.0f); }

bool SetParam(std::string_view name, float dB) {
    const Param* p = FindParam(name);
    if (!p) {
        Log::Warning("混音器没有参数 {}", name);
        return false;
    }
    // NaN is caught first because it fails both comparisons below and would be stored unclamped.
    if (std::isnan(dB)) dB = kMinDb;
    if (dB < kMinDb) dB = kMinDb;
    if (dB > kMaxDb) dB = kMaxDb;
    for (int i = 0; i < kAudioBusCount; ++i)
        if (p->drives[size_t(i)] && g_db[size_t(i)] != dB) {
            g_db[size_t(i)] = dB;
            // Counts once per bus changed: moving SFXVolume from 0 to -6 raises it by 3, and
            // writing -6 again leaves it alone.
            ++g_revision;
        }
    return true;
}

bool GetParam(std::string_view name, float& dB) {
    const Param* p = FindParam(name);
    if (!p) return false;
    for (int i = 0; i < kAudioBusCount; ++i)
        if (p->drives[size_t(i)]) { dB = g_db[size_t(i)]; return true; }
    return false;
}

float BusDb(AudioBus bus) { return g_db[size_t(bus)]; }
float BusGain(AudioBus bus) { return DbToGain(g_db[size_t(bus)]); }
// Linear gains multiply where dB would add: Master and Music at -20 each give 0.1 * 0.1 = 0.01.
// The check keeps Master from being applied twice to itself.
float ChainGain(AudioBus bus) {
    float g = BusGain(AudioBus::Master);
    if (bus != AudioBus::Master) g *= BusGain(bus);
    return g;
}
const char* BusName(AudioBus bus) {
    switch (bus) {
        case AudioBus::Master: return "Master";
        case AudioBus::Music: return "Music";
        case AudioBus::Env: return "Env";
        case AudioBus::SFX: return "SFX";
        case AudioBus::Voice: return "Voice";
    }
    return "?";
}
unsigned Revision() { return g_revision; }
void Reset() {
    g_db.fill(0.0f);
    ++g_revision;
}

}  // namespace Engine::Mixer
