// Reading the shipped pictures and sounds ahead on other threads must give exactly what the plain
// loads give: the same atlas pages byte for byte (packing order included), the same clips sample
// for sample, and a broken file still reported on the main thread by the plain load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/Clip.h"
#include "audio/Clips.h"
#include "log/Log.h"
#include "render/Sprites.h"
#include "render/Texture.h"
#include "text/Text.h"

using namespace Engine;

namespace {

std::vector<std::vector<uint8_t>> PagePixels() {
    std::vector<std::vector<uint8_t>> pages;
    for (const auto& page : Sprites::Pages()) pages.push_back(page->Pixels());
    return pages;
}

std::vector<int> PageLiveRows() {
    std::vector<int> rows;
    for (const auto& page : Sprites::Pages()) rows.push_back(page->LiveRows());
    return rows;
}

std::vector<std::string> IndexNames() {
    std::ifstream in(Sprites::DefaultIndexPath());
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (doc.is_array())
        for (const auto& e : doc) names.push_back(e.value("name", ""));
    return names;
}

}  // namespace

TEST(Prefetch, PicturesReadAheadPackTheSamePages) {
    Sprites::Reset();
    ASSERT_GT(Sprites::LoadIndex(Sprites::DefaultIndexPath()), 0);
    const auto plain = PagePixels();
    const auto plainRows = PageLiveRows();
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
    EXPECT_EQ(PageLiveRows(), plainRows);
    Sprites::Reset();
}

// Only the rows of a page that pictures reach are sent to the device; a picture above them, or
// the gutter its edge filters into, would be drawn from undefined rows.
TEST(Prefetch, EveryPictureAndItsGutterLieInTheRowsItsPageUploads) {
    Sprites::Reset();
    ASSERT_GT(Sprites::LoadIndex(Sprites::DefaultIndexPath()), 0);
    const int size = Sprites::PageSize();
    std::map<const Texture*, int> highest;  // the highest row a picture's gutter reaches, per page
    int checked = 0;
    for (const std::string& name : IndexNames()) {
        const Sprite* s = Sprites::Find(name);
        if (!s) continue;
        const int top = int(std::lround(s->uv.w * size));
        EXPECT_LE(top + 2, s->texture->LiveRows()) << name;
        highest[s->texture.get()] = std::max(highest[s->texture.get()], top + 2);
        ++checked;
    }
    EXPECT_GT(checked, 100);
    for (const auto& page : Sprites::Pages())
        EXPECT_EQ(page->LiveRows(), highest[page.get()]) << page->Name() << ": no empty rows sent";

    // A picture added later raises its page's rows and marks them for upload, gutter included.
    std::vector<uint8_t> px(size_t(64) * 64 * 4, 255);
    const Sprite* late = Sprites::Add("prefetch_late", 64, 64, px.data());
    ASSERT_NE(late, nullptr);
    const int lateTop = int(std::lround(late->uv.w * size));
    EXPECT_GE(late->texture->LiveRows(), lateTop + 2);
    EXPECT_LE(late->texture->DirtyBegin(), int(std::lround(late->uv.y * size)) - 2);
    EXPECT_GE(late->texture->DirtyEnd(), lateTop + 2);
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

// The default face read ahead is the face found without reading ahead; a face asked for by name
// after the read-ahead started still wins, and a reset drops what was read.
TEST(Prefetch, TheFontReadAheadIsTheDefaultFaceAndANamedFaceWins) {
    Fonts::Reset();
    const std::string expected = Fonts::LocateDefaultFace();
    Fonts::Prefetch();
    EXPECT_EQ(Fonts::FacePath(), expected);
    EXPECT_EQ(Fonts::HasFace(), !expected.empty());

    Fonts::Reset();
    Fonts::Prefetch();
    EXPECT_FALSE(Fonts::LoadFace("/nonexistent/font.ttf")) << "the named face is tried, not the one read ahead";
    EXPECT_EQ(Fonts::FacePath(), "");
    Fonts::Reset();
    Fonts::Prefetch();
    Fonts::Reset();
    EXPECT_EQ(Fonts::FacePath(), expected) << "found again after a reset dropped the read-ahead";
    Fonts::Reset();
}
