#pragma once
// Keeps the running battle resumable. From the frame after the battle scene is built it records
// every frame's time, screen and input (BattleRecord) and writes the record to the preference
// folder every few seconds, when the game quits and when the page is hidden or the window
// minimised. A finished battle (lost, restarted, left home) deletes it. The title screen asks
// Offer() whether there is one to continue; Resume() makes the next battle scene replay it at full
// speed without drawing or sound and hand over at its last frame, with the board checked against
// the record's digest. A record that cannot be used is refused with one warning naming the file
// and what was wrong, and set aside (".refused") so nothing is lost and it is not offered again.
#include <future>
#include <string>

#include "Manager/BattleRecord.h"
#include "core/Core.h"

namespace Manager {

class BattleRecorder : public Engine::Component {
    BF_COMPONENT(BattleRecorder)
public:
    static constexpr double SaveInterval = 5;  // real seconds between writes while a battle runs
    static constexpr int CatchUpFramesPerStep = 120;  // a window's frames per loop step while catching up

    static BattleRecorder* Instance() { return Engine::Instance<BattleRecorder>::Get(); }
    // At program start: the persistent service (idempotent).
    static void Install();
    static void Initialize();

    // Where records go: the preference folder in a windowed run, nowhere (memory only) when
    // headless unless a file is set. An empty path turns writing off.
    void SetFile(std::string path);
    const std::string& File() const { return _path; }

    // The title screen: true when a usable record waits. A broken one is refused here.
    bool Offer();
    // The next battle scene resumes the offered record; false when there is none.
    bool Resume();

    // Called by the battle manager as the battle scene is built, with the seed it drew.
    static void BattleCreated(int32_t seed);

    enum class Mode { Idle, Recording, CatchingUp };
    Mode CurrentMode() const { return _mode; }
    const BattleRecord& Record() const { return _record; }
    // After a hand-over: whether the board matched the record's digest.
    bool ResumeMatched() const { return _resumeMatched; }
    // Writes the record now (when a started battle is being recorded); false when nothing was written.
    bool SaveNow(const char* why);

    void OnCreate() override;
    void OnDestroying() override;

private:
    static void EndOfFrameHook();
    static void HiddenHook();
    void EndOfFrame();
    void BeginRecording(int32_t seed);
    void BeginCatchUp();
    bool NextCatchUpFrame(double& dt);
    void HandOver();
    void OnGameStateChanged(bool isStartGame);
    void Refuse(const std::string& problem);
    void DeleteFile();
    void WaitForWrite();
    void TakeWriteResult();

    BattleRecord _record;
    BattleRecord _offered;
    bool _hasOffer = false;
    bool _resumeArmed = false;
    bool _resumeMatched = false;
    Mode _mode = Mode::Idle;
    std::string _path;
    uint64_t _startFrame = 0;    // the engine frame in which the battle scene was built
    int _replayed = 0;           // catch-up frames run so far
    size_t _nextInput = 0, _nextScreen = 0;
    Engine::Vec2 _lastScreen{0, 0};
    Engine::Vec2 _realScreen{0, 0};
    bool _realEmulation = false;
    float _masterDb = 0;
    double _sinceSave = 0;
    bool _isInstance = false;
    bool _listening = false;
    // A periodic write on its own thread (windowed desktop). A copy of the component (a clone)
    // does not carry it: the write belongs to the recorder that started it.
    struct PendingWrite {
        std::future<std::string> future;
        PendingWrite() = default;
        PendingWrite(const PendingWrite&) {}
        PendingWrite& operator=(const PendingWrite&) { return *this; }
    };
    PendingWrite _write;
};

}  // namespace Manager
