#pragma once
// A battle as it was played, kept so it can be resumed after the game was closed: the seed, where
// the clocks stood when it began, the screen and input settings it was played with, every frame's
// time and the player's input frame by frame (exactly what each frame's input snapshot took in),
// and the digest of the board after the last frame. Replayed from the start it reaches that board
// bit for bit. The file format is described in the README ("Resuming a battle").
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "input/Input.h"

namespace Manager {

class BattleRecord {
public:
    static constexpr int FormatVersion = 1;
    static constexpr const char* FileName = "battle_record.json";
    static constexpr double MaxFrameTime = 0.1;  // the engine clamps every frame to this
    // Four hours at 144 frames a second; a longer battle is no longer kept resumable. A file
    // claiming more, or larger than a record of that length can be, is refused unread.
    static constexpr int MaxFrames = 2'000'000;
    static constexpr uintmax_t MaxFileBytes = 256ull << 20;

    struct Input {
        int frame = 0;  // 1 for the first frame after the battle scene was built
        Engine::InputEvent event;
    };
    struct Screen {
        int frame = 0;  // from this frame on
        Engine::Vec2 size;
    };

    std::string game;  // GameVersion() of the build that wrote it
    int32_t seed = 0;
    double clockNow = 0, clockRealNow = 0;  // the clocks when the battle scene was built
    Engine::Vec2 screen{1920, 1080};
    bool touch = false;           // the device had a touch screen
    bool touchEmulation = false;  // desktop --touch
    float uiScale = 1;            // the interface scale the battle began with
    std::vector<double> frameTimes;
    std::vector<Input> input;     // in frame order, and in feeding order within a frame
    std::vector<Screen> screens;  // size changes after the start
    std::string digest;           // BattleDigest after the last frame

    int Frames() const { return int(frameTimes.size()); }

    std::string Serialize() const;
    // False with `error` naming the file and what is wrong: not JSON or cut short, another format
    // or game version, a missing or out-of-range field.
    static bool Parse(const std::string& text, const std::string& fileName, BattleRecord& out, std::string& error);
    // A missing file is false with an empty error.
    static bool Load(const std::string& path, BattleRecord& out, std::string& error);
    // Written whole to a temporary file beside it, flushed to the disk, then renamed over the old
    // one: a crash or a killed page leaves the old record or the new one, never half of one.
    bool Save(const std::string& path, std::string& error) const;

    // The build's version and a fingerprint of the battle's data files: a record made by another
    // version may not replay the same, so it is refused.
    static std::string GameVersion();
    // battle_record.json in the preference folder; empty when there is none.
    static std::string DefaultPath();
};

}  // namespace Manager
