// The generated sound content: every recipe rendered at build time must load through the clip
// lookup without a warning and must not be silent; music loops stay within 15-30 s.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "audio/Clip.h"
#include "audio/Clips.h"
#include "log/Log.h"

using namespace Engine;

namespace {

struct Expected {
    std::string name;
    bool music;
};

std::vector<Expected> RecipeNames() {
    std::vector<Expected> out;
    std::filesystem::path dir = std::string(BF_ASSET_DIR) + "/sounds/recipes";
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream f(e.path());
        auto doc = nlohmann::json::parse(f);
        // at throws if the key is missing, so a malformed recipe file fails the test instead of
        // being skipped.
        for (auto& r : doc.at("sounds")) {
            std::string name = r.at("name");
            int variants = r.value("variants", 1);
            // rfind with position 0 tests for a prefix. A Music_ sound without tracks counts as an
            // effect with the short limit.
            bool music = r.contains("tracks") && name.rfind("Music_", 0) == 0;
            // A recipe with 3 variants gives name_1 to name_3 and no bare name; with one it gives
            // the bare name alone.
            if (variants <= 1) out.push_back({name, music});
            for (int v = 1; variants > 1 && v <= variants; ++v) out.push_back({name + "_" + std::to_string(v), music});
        }
    }
    return out;
}

TEST(AudioContent, EveryRecipeRendersToAnAudibleClip) {
    Audio::Reset();
    Clips::SetSearchPaths({std::string(BF_BUILD_DIR) + "/sounds"});  // the generated files alone
    auto names = RecipeNames();
    // Guards against an empty or shrunken recipe list, with which the loop would pass unnoticed.
    ASSERT_GT(names.size(), 22u);
    LogCapture log;
    for (const Expected& e : names) {
        const Clip* c = Clips::Get(e.name);
        ASSERT_NE(c, nullptr) << e.name;
        double sum = 0;
        for (int16_t s : c->Samples()) sum += double(s) * s;
        // An empty clip divides by 1 and gets 0, which fails the check. The limit of 100 is about
        // 0.3% of full scale.
        double rms = std::sqrt(sum / std::max<size_t>(1, c->Samples().size()));
        EXPECT_GT(rms, 100.0) << e.name << " is (nearly) silent";
        if (e.music) {
            EXPECT_GE(c->Length(), 15.0f) << e.name;
            EXPECT_LE(c->Length(), 30.5f) << e.name;
            EXPECT_TRUE(c->Stream()) << e.name;
            EXPECT_EQ(c->Channels(), 2) << e.name;
        } else {
            EXPECT_LT(c->Length(), 12.0f) << e.name;
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // The search paths are global, so later tests need the defaults back.
    Clips::SetSearchPaths(Clips::DefaultSearchPaths());
}

}  // namespace
