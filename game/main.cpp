// breadfront: opens the window on the first scene, or runs headless for scripts and CI.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Manager/SceneManager.h"
#include "Manager/Scenes/HomeSceneBuilder.h"
#include "Manager/WindowPrefs.h"
#include "app/Run.h"
#include "backend/gl/GlDevice.h"
#include "render/RenderSmoke.h"
#include "Manager/BattleScript.h"
#include "Manager/BattleScriptRunner.h"
#include "Manager/MonkeyRunner.h"
#include "app/App.h"
#include "audio/Audio.h"
#include "audio/WavWriterAudioDevice.h"
#include "camera/Camera.h"
#include "core/Core.h"
#include "log/Log.h"
#include "random/Random.h"
#include "render/Sprites.h"
#include "scenes/Scenes.h"

namespace {
// Printed to stdout for --help and to stderr after an error by Usage. Options are parsed by hand
// in main, so a new or changed one has to be entered here as well.
constexpr const char* kHelp =
    "Usage: breadfront [options]\n"
    "\n"
    "  --help             show this list and exit\n"
    "  --headless         run without a window, with a fixed 1/60 s frame time and no frame limiter\n"
    "                     (without --frames it runs until the game asks to exit)\n"
    "  --frames N         stop after N frames (windowed or headless)\n"
    "  --scene NAME       open this registered scene first (default: HomeScene, the title screen,\n"
    "                     whose button leads into GameScene, the battle; with --script, GameScene;\n"
    "                     Placeholder is an empty sky)\n"
    "  --screenshot FILE  after the last of --frames N is drawn, write it to FILE as PNG\n"
    "  --shot-dir DIR     (desktop) on each SIGUSR1 write the next frame to DIR/shot-N.png\n"
    "  --shot-every N     with --shot-dir: also write every Nth frame to DIR/frame-NNNNNN.png\n"
    "                     (with --fixed-step, N = 120 is a picture every 2 s of game time)\n"
    "  --audio-out FILE   mix the game's sound in software and write it to FILE (16-bit stereo\n"
    "                     WAV, 48 kHz) instead of playing it; the mix follows the frames' time,\n"
    "                     so with --headless or --fixed-step it is on the game's clock\n"
    "  --touch            desktop touch emulation: the left mouse button also acts as a finger\n"
    "  --seed N           seed the game's random generator with N instead of the clock (a whole\n"
    "                     number, -2147483648 to 2147483647): the same seed and frames give the\n"
    "                     same battle\n"
    "  --fixed-step       windowed frames advance 1/60 s of game time each, however long they take\n"
    "                     (screenshots of moving things at an exact moment)\n"
    "  --script FILE      play the battle script FILE (JSON, see the README): its timed actions go\n"
    "                     through the pointer as a player's would, and the run ends with the script;\n"
    "                     a script that cannot be read or checked is refused before the battle\n"
    "  --log FILE         with --script, write the battle log (JSON) to FILE\n"
    "  --monkey SEED      random taps, drags, pinches, wheel and keys across every scene and popup,\n"
    "                     from the generator seeded with SEED (the battle too, unless --seed), with\n"
    "                     the battle's invariants checked every frame; the first error logged, broken\n"
    "                     invariant or popup that does not close ends the run with exit code 1\n"
    "  --soak             with --monkey: stay in the battle, sample the resident memory every\n"
    "                     simulated minute and fail when it grows by more than 5 % after warm-up\n"
    "  --restarts N       with --monkey: restart the battle N times through its settings (memory\n"
    "                     sampled after each), then exit\n";

// An empty sky until the game's scenes exist.
void BuildPlaceholder() {
    Engine::Camera* cam = Engine::Camera::CreateMain();
    cam->background = Engine::Color(0.53f, 0.77f, 0.92f, 1);
}

// Accepts a whole number from 1 to 100000000 and leaves out untouched on failure. The end pointer
// rejects trailing text such as "12x", and the first-character test rejects an empty string, for
// which the end pointer alone would look like success. A number too large for long comes back as
// the limit of long and fails the range test.
bool ParseCount(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < 1 || v > 100000000) return false;
    out = int(v);
    return true;
}

// Works like ParseCount, but negative numbers and zero are valid seeds. The value is read as a
// long long and then checked against the 32-bit range, so 2147483648 is refused instead of
// wrapping round to a negative seed.
bool ParseSeed(const char* text, int32_t& out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (!text[0] || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

// Returns the exit code 2 so that main can report a problem and leave in one statement.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "breadfront: %s\n\n%s", problem.c_str(), kHelp);
    return 2;
}
}  // namespace

// Runs in a fixed order: read the options, check how they combine, choose the scene, register the
// startup work, then run the app and report. Problems found before the run return 2 and --help
// returns 0; otherwise the result is the app's status, or the monkey's verdict when that status is
// 0.
int main(int argc, char** argv) {
    Engine::App::RunOptions options;
    std::string scriptPath, logPath, audioOut;
    bool hasSeed = false;
    int32_t runSeed = 0;
    bool monkey = false, soak = false;
    Manager::MonkeyRunner::Options monkeyOptions;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. It returns null when the option is the last argument. The
        // text is taken as it stands, even if it begins with dashes.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--headless") {
            options.headless = true;
        } else if (a == "--touch") {
            options.touchEmulation = true;
        } else if (a == "--fixed-step") {
            options.fixedStep = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v || !ParseCount(v, options.frames)) return Usage("--frames needs a whole number of frames >= 1");
        } else if (a == "--scene") {
            const char* v = value("--scene");
            if (!v || !*v) return Usage("--scene needs a scene name");
            options.scene = v;
        } else if (a == "--shot-dir") {
            const char* v = value("--shot-dir");
            if (!v || !*v) return Usage("--shot-dir needs a folder");
            options.shotDir = v;
        } else if (a == "--shot-every") {
            const char* v = value("--shot-every");
            if (!v || !ParseCount(v, options.shotEvery)) return Usage("--shot-every needs a whole number of frames >= 1");
        } else if (a == "--audio-out") {
            const char* v = value("--audio-out");
            if (!v || !*v) return Usage("--audio-out needs a file name");
            audioOut = v;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            int32_t seed = 0;
            if (!v || !ParseSeed(v, seed)) return Usage("--seed needs a whole number from -2147483648 to 2147483647");
            // Seeded while parsing; the copies in hasSeed and runSeed are for the script runner,
            // which is set up later.
            Engine::Random::SetRunSeed(seed);
            hasSeed = true;
            runSeed = seed;
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v || !*v) return Usage("--script needs a file name");
            scriptPath = v;
        } else if (a == "--log") {
            const char* v = value("--log");
            if (!v || !*v) return Usage("--log needs a file name");
            logPath = v;
        } else if (a == "--monkey") {
            const char* v = value("--monkey");
            // This seed drives the monkey's input. Whether it also seeds the game is decided after
            // the loop, because --seed may still follow.
            if (!v || !ParseSeed(v, monkeyOptions.seed)) return Usage("--monkey needs a seed, a whole number");
            monkey = true;
        } else if (a == "--soak") {
            soak = true;
        } else if (a == "--restarts") {
            const char* v = value("--restarts");
            if (!v || !ParseCount(v, monkeyOptions.restarts)) return Usage("--restarts needs a whole number >= 1");
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v || !*v) return Usage("--screenshot needs a file name");
            options.screenshot = v;
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    // A screenshot is taken after the last frame, so a run without --frames is given one frame to
    // draw.
    if (!options.screenshot.empty() && options.frames < 1) options.frames = 1;
    // These combinations are checked after the loop, so the options may come in any order.
    if (!logPath.empty() && scriptPath.empty()) return Usage("--log needs --script");
    if (options.shotEvery > 0 && options.shotDir.empty()) return Usage("--shot-every needs --shot-dir");
    if ((soak || monkeyOptions.restarts > 0) && !monkey) return Usage("--soak and --restarts need --monkey");
    if (monkey && !scriptPath.empty()) return Usage("--monkey and --script cannot play together");
    // With --monkey 7 alone, 7 seeds both the input and the game; with --monkey 7 --seed 9 the
    // game keeps 9.
    if (monkey && !hasSeed) Engine::Random::SetRunSeed(monkeyOptions.seed);
    if (soak) {
        monkeyOptions.stayInBattle = true;
        monkeyOptions.sampleEvery = 3600;  // a simulated minute at the fixed 1/60 s step
        // A share rather than a percentage: 0.05 is the 5 % named in the help text.
        monkeyOptions.maxGrowth = 0.05;
        monkeyOptions.warmupSamples = 2;
    }
    // The pools fill during the first restarts; growth is measured from the third on.
    if (monkeyOptions.restarts > 0) monkeyOptions.warmupSamples = 3;

    Engine::Log::SetEcho(true);
    // Whatever the first scene, the pages are packed alike (screenshots of any scene stay stable).
    Engine::Sprites::PlaceFirst(Manager::Scenes::HomeSceneBuilder::ArtGroups());
    // Registered before the scene is chosen, because the choice below falls back to this name and
    // is then checked against the registry.
    Engine::Scenes::Register("Placeholder", &BuildPlaceholder);
    Engine::RenderSmoke::Register();
    Engine::GlBackend::Install();
    // The game starts on its title screen, a battle script in the battle; tests name what they need.
    if (options.scene.empty()) {
        // Soak and restart runs need the battle at once; a plain monkey run begins on the title
        // screen and finds its own way.
        const bool battle = !scriptPath.empty() || soak || monkeyOptions.restarts > 0;
        const std::string first = battle ? "GameScene" : Manager::SceneManager::HomeSceneName;
        options.scene = Engine::Scenes::IsRegistered(first) ? first : "Placeholder";
    }
    // Checks a name given with --scene and the default alike, before the app starts.
    if (!Engine::Scenes::IsRegistered(options.scene)) return Usage("no scene named '" + options.scene + "'");
    if (!scriptPath.empty()) {
        // The whole script is checked before anything is played: a bad entry stops the run here.
        Manager::BattleScript script;
        std::string error;
        // Loading also needs the deck's ids, which the runner supplies. On failure the error text
        // is printed and nothing has been started.
        if (!Manager::BattleScript::Load(scriptPath, Manager::BattleScriptRunner::DeckIds(), script, error)) {
            std::fprintf(stderr, "breadfront: battle script refused: %s\n", error.c_str());
            return 2;
        }
        // The callback outlives this block, so it owns the script and copies the other values. It
        // is mutable because it moves the script on into the runner, which means it can do its
        // work only once.
        Engine::App::OnStartup([script = std::move(script), logPath, hasSeed, runSeed]() mutable {
            auto* runner = Manager::BattleScriptRunner::Install(std::move(script), logPath, true);
            // Handed over so that the runner knows whether the run was seeded, and with what.
            runner->hasSeed = hasSeed;
            runner->seed = runSeed;
        });
    }
#ifndef __EMSCRIPTEN__
    // The desktop window opens as it was left, and its changes are kept for the next start.
    if (!options.headless) {
        options.window = Manager::WindowPrefs::Load();
        // Loading happens now because the window needs the values when it is created; Install
        // waits for startup. Headless runs do neither, and neither do web builds.
        Engine::App::OnStartup([] { Manager::WindowPrefs::Install(); });
    }
#endif
    if (!audioOut.empty()) {
        // Installed before the sound service starts, so it never opens a sound card.
        auto writer = std::make_unique<Engine::WavWriterAudioDevice>(audioOut);
        // An output file that cannot be written ends the program here, before a whole run is
        // played for nothing.
        if (!writer->Ok()) {
            std::fprintf(stderr, "breadfront: cannot write --audio-out %s: %s\n", audioOut.c_str(), writer->Error().c_str());
            return 2;
        }
        // Ownership passes to the audio service, so after the run the writer has to be looked up
        // there again.
        Engine::Audio::InstallDevice(std::move(writer));
    }
    if (monkey) {
        // Copied after the screenshot rule above, so the monkey sees the final frame count. The
        // callback below then keeps its own copy of the options.
        monkeyOptions.frames = options.frames;
        Engine::App::OnStartup([monkeyOptions] { Manager::MonkeyRunner::Install(monkeyOptions); });
    }
    const int status = Engine::App::Run(options);
    if (!audioOut.empty()) {
        // The cast gives null if the current device is not the WAV writer, and then no summary is
        // logged. The peak is shown in decibels as 20 times its base-10 logarithm: 1.0 gives 0 and
        // 0.5 gives about -6.0. Silence is shown as -120, since the logarithm of zero is not
        // finite.
        if (auto* writer = dynamic_cast<Engine::WavWriterAudioDevice*>(&Engine::Audio::Device()))
            Engine::Log::Info("breadfront: sound written to {}: {:.1f} s, loudest sum {:.1f} dBFS, {} clipped samples",
                              audioOut, writer->SecondsWritten(),
                              writer->PeakSum() > 0 ? 20 * std::log10(writer->PeakSum()) : -120.0,
                              writer->ClippedSamples());
        Engine::Audio::InstallDevice(nullptr);  // closes the file with its final sizes
    }
    if (monkey) {
        // Called even when the app itself failed, but its verdict counts only if the status is 0:
        // status 0 with verdict 1 returns 1, while a status of 2 is returned unchanged.
        const int verdict = Manager::MonkeyRunner::Conclude();
        return status != 0 ? status : verdict;
    }
    return status;
}
