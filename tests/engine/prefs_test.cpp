/*
 * Checks the JSON-backed preference store against real files in a temporary folder: saving at the
 * end of a frame, loading, recovery from unreadable content, type mismatches and failed saves. The
 * fixture chooses the path; a test attaches the store with UseFile, changes values, then lets
 * app.Step() or Flush() write them before it looks at the file. The store is global state, so the
 * fixture switches it back to memory afterwards, and the last test checks that a new TestApp
 * starts without leftovers. LogCapture counts the warnings, which makes the number of reports part
 * of the tested contract.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/TestApp.h"
#include "log/Log.h"
#include "prefs/Prefs.h"
#include "random/Random.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
struct PrefsTest : ::testing::Test {
    TestApp app;
    fs::path dir;
    std::string file;
    void SetUp() override {
        Log::SetEcho(false);
        // A fresh id per test keeps parallel runs, and leftovers of a crashed one, from sharing a
        // file.
        dir = fs::temp_directory_path() / ("bf_prefs_" + Random::Guid());
        fs::create_directories(dir);
        file = (dir / "prefs.json").string();
    }
    void TearDown() override {
        // The store lets go of the file before its folder is deleted. The error_code overload
        // below does not throw, so a failed cleanup does not fail the test.
        Prefs::UseMemory();
        std::error_code ec;
        fs::remove_all(dir, ec);
        Log::SetEcho(true);
    }
    void WriteRaw(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the caller goes on. Binary mode keeps newlines and zero bytes as given.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string ReadRaw() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
}  // namespace

TEST_F(PrefsTest, WritesAreFlushedAtTheEndOfTheFrameAndRoundTrip) {
    {
        LogCapture cap;
        Prefs::UseFile(file);  // first run: no file yet
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    }
    Prefs::WriteInt("FPSLevel", 2);
    Prefs::WriteFloat("UIScale", 0.35f);
    Prefs::WriteFloat("MusicVolume", 1.0f);
    EXPECT_TRUE(Prefs::IsDirty());
    EXPECT_FALSE(fs::exists(file));  // nothing written mid-frame
    app.Step();
    EXPECT_FALSE(Prefs::IsDirty());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".tmp"));

    LogCapture cap;
    Prefs::UseFile(file);
    EXPECT_EQ(Prefs::ReadInt("FPSLevel", 1), 2);
    EXPECT_EQ(Prefs::ReadFloat("UIScale", 1), 0.35f);  // exact, not merely close
    EXPECT_EQ(Prefs::ReadFloat("MusicVolume", 0), 1.0f);
    EXPECT_TRUE(Prefs::Contains("UIScale"));
    EXPECT_FALSE(Prefs::Contains("SFXVolume"));
    EXPECT_EQ(Prefs::ReadFloat("SFXVolume", 0.5f), 0.5f);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
}

TEST_F(PrefsTest, ABrokenFileGivesDefaultsWithOneWarningAndTheNextSaveRepairsIt) {
    // A truncated object, an empty file and plain text fail to parse, while the array and the
    // number are valid JSON with the wrong root. The last entry needs its explicit length 3,
    // because its leading zero byte would otherwise end the string at once.
    const std::string broken[] = {"{\"FPSLevel\": 2,", "", "not json at all", "[1, 2, 3]", "42",
                                  std::string("\x00\xff\xfe", 3)};
    for (const std::string& text : broken) {
        WriteRaw(text);
        LogCapture cap;
        Prefs::UseFile(file);
        EXPECT_EQ(Prefs::ReadInt("FPSLevel", 1), 1);
        EXPECT_EQ(Prefs::ReadFloat("UIScale", 1), 1.0f);
        EXPECT_FALSE(Prefs::Contains("FPSLevel"));
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << "content: " << text;
        EXPECT_TRUE(cap.Contains(file));
        EXPECT_EQ(cap.Count(LogLevel::Error), 0);

        Prefs::WriteInt("StatementShowed", 1);
        app.Step();
        // With exceptions turned off, a parse failure gives a discarded value, so the is_object
        // check reports it instead of a throw.
        nlohmann::json saved = nlohmann::json::parse(ReadRaw(), nullptr, false);
        ASSERT_TRUE(saved.is_object()) << "not repaired after: " << text;
        EXPECT_EQ(saved["StatementShowed"], 1);
    }
}

TEST_F(PrefsTest, TypeMismatchesGiveTheDefaultWithAWarning) {
    // 1e300 is beyond the float range (about 3.4e38), and 4294967296 is 2^32, too large for a
    // 32-bit integer.
    WriteRaw(R"({"s": "big", "f": 0.5, "i": 3, "b": true, "n": null, "huge": 1e300, "wide": 4294967296, "neg": -7})");
    Prefs::UseFile(file);
    struct Case { const char* key; bool asInt; double def; double expect; int warnings; };
    const Case cases[] = {
        {"s", true, 7, 7, 1},       {"s", false, 0.25, 0.25, 1},
        {"f", true, 7, 7, 1},       {"f", false, 0, 0.5, 0},
        {"i", true, 0, 3, 0},       {"i", false, 0, 3, 0},  // an integer is a fine float
        {"b", true, 4, 4, 1},       {"n", false, 2, 2, 1},
        {"huge", false, 2, 2, 1},   {"wide", true, 1, 1, 1},
        {"neg", true, 0, -7, 0},    {"absent", true, 9, 9, 0},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        // Both results widen to double without loss, and 0.25 and 0.5 are exact in binary, so the
        // equality check below is sound.
        double got = c.asInt ? Prefs::ReadInt(c.key, int(c.def)) : Prefs::ReadFloat(c.key, float(c.def));
        EXPECT_EQ(got, c.expect) << c.key;
        EXPECT_EQ(cap.Count(LogLevel::Warning), c.warnings) << c.key;
    }
}

TEST_F(PrefsTest, AFailedSaveLeavesTheOldFileWhole) {
    Prefs::UseFile(file);
    Prefs::WriteInt("FPSLevel", 0);
    ASSERT_TRUE(Prefs::Flush());
    const std::string before = ReadRaw();

    fs::create_directories(file + ".tmp");  // the temporary file cannot be created
    Prefs::WriteInt("FPSLevel", 2);
    LogCapture cap;
    EXPECT_FALSE(Prefs::Flush());
    app.Run(3);  // not retried (and not re-reported) every frame
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_EQ(Prefs::ReadInt("FPSLevel", 1), 2);  // the value is kept for this run

    fs::remove_all(file + ".tmp");
    Prefs::WriteInt("FPSLevel", 1);
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(nlohmann::json::parse(ReadRaw())["FPSLevel"], 1);
}

TEST_F(PrefsTest, MemoryModeAndRefusedValues) {
    Prefs::UseMemory();
    Prefs::WriteFloat("UIScale", 1.25f);
    LogCapture cap;
    // JSON has no notation for NaN or infinity. A refused write leaves the earlier 1.25 in place
    // and creates no key.
    Prefs::WriteFloat("UIScale", std::nanf(""));
    Prefs::WriteFloat("MusicVolume", INFINITY);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
    EXPECT_EQ(Prefs::ReadFloat("UIScale", 1), 1.25f);
    EXPECT_FALSE(Prefs::Contains("MusicVolume"));
    app.Step();
    EXPECT_TRUE(Prefs::FilePath().empty());
    EXPECT_TRUE(fs::is_empty(dir));
    Prefs::DeleteKey("UIScale");
    EXPECT_FALSE(Prefs::Contains("UIScale"));
}

// A plain TEST has no fixture to call UseMemory, so the clean store has to come from TestApp
// itself.
TEST(PrefsReset, EveryTestStartsWithAnEmptyStore) {
    {
        TestApp app;
        Prefs::WriteInt("StatementShowed", 1);
    }
    TestApp app;
    EXPECT_FALSE(Prefs::Contains("StatementShowed"));
    Prefs::WriteInt("FPSLevel", 0);
    EXPECT_TRUE(Prefs::FilePath().empty());  // headless runs never pick the user's real file
}
