// The preferences file: loaded as the game loads it at start, read through the game's own checks
// (frame rate, interface scale, volumes, switches), written back and reloaded. A broken file must
// give defaults, and the file written afterwards must load again without a warning.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "Manager/SceneManager.h"
#include "prefs/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Fuzz::Quiet(), true);
    (void)ready;
    const std::string path = Fuzz::WriteScratch("prefs.json", data, size);
    std::filesystem::remove(path + ".broken");
    Engine::Prefs::UseFile(path);
    Manager::SceneManager::LoadGamePrefs();
    Engine::Prefs::WriteInt("fuzz.int", Engine::Prefs::ReadInt("fuzz.int", 0) + 1);
    Engine::Prefs::WriteFloat("fuzz.float", Engine::Prefs::ReadFloat("fuzz.float", 0.5f));
    if (!Engine::Prefs::Flush()) std::abort();  // the scratch folder is writable: a failure is a fault
    // What was just written must read back as a good file.
    Engine::LogCapture log;
    Engine::Prefs::UseFile(path);
    if (log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error) != 0) {
        for (const auto& [level, line] : log.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
        std::abort();
    }
    if (Engine::Prefs::ReadInt("fuzz.int", 0) < 1) std::abort();
    Engine::Prefs::UseMemory();
    return 0;
}
