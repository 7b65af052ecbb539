// Reading the shipped pictures and sounds ahead on other threads must give exactly what the plain
// loads give: the same atlas pages byte for byte (packing order included), the same clips sample
// for sample, and a broken file still reported on the main thread by the plain load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/Clip.h"
#include "audio/Clips.h"
#include "log/Log.h"
#include "render/Sprites.h"
#include "render/Texture.h"

using namespace Engine;

namespace {

std::vector<std::vector<uint8_t>> PagePixels() {
    std::vector<std::vector<uint8_t>> pages;
    for (const auto& page : Sprites::Pages()) pages.push_back(page->Pixels());
    return pages;
}

}  // namespace

TEST(Prefetch, PicturesReadAheadPackTheSamePages) {
    Sprites::Reset();
    ASSERT_GT(Sprites::LoadIndex(Sprites::DefaultIndexPath()), 0);
    const auto plain = PagePixels();
    const Sprite* plainBread = Sprites::Find("icon_bread");
    ASSERT_NE(plainBread, nullptr);
    const Vec4 uv = plainBread->uv;

    Sprites::Reset();
    Sprites::Prefetch();
    const Sprite* bread = Sprites::Find("icon_bread");  // the first use loads the index
    ASSERT_NE(bread, nullptr);
    EXPECT_EQ(bread->uv, uv);
    const auto ahead = PagePixels();
    ASSERT_EQ(ahead.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(ahead[i] == plain[i]) << "page " << i;
    Sprites::Reset();
}

TEST(Prefetch, SoundsReadAheadAreTheSameClipsAndABrokenOneIsStillReported) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bf_prefetch_sounds";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::vector<int16_t> samples{0, 1000, -1000, 32000, -32000, 5};
    const std::vector<uint8_t> wav = Clip::EncodeWav(22050, 1, samples);
    std::ofstream(dir / "good.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    std::ofstream(dir / "broken.wav", std::ios::binary) << "RIFF no wave here";

    Clips::SetSearchPaths({dir.string()});
    Clips::Prefetch();
    LogCapture log;
    const Clip* good = Clips::Get("good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->Samples(), samples);
    EXPECT_EQ(good->SampleRate(), 22050);
    EXPECT_EQ(Clips::Get("good"), good) << "one clip per name";
    EXPECT_EQ(Clips::Get("broken"), nullptr);
    EXPECT_TRUE(log.Contains("broken.wav")) << "the broken file is named, as without reading ahead";
    Clips::DropPrefetched();
    Clips::SetSearchPaths(Clips::DefaultSearchPaths());
    std::filesystem::remove_all(dir);
}
