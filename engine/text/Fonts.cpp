/*
 * Finds a font face, opens it with FreeType and rasterises glyphs on demand into shared atlas
 * pages, with metrics and glyphs cached per pixel size. The state sits in one FontState, and the
 * default face is looked for once, on first need, until Reset allows another try. Prefetch can do
 * the slow search and file read on a thread, which is joined before its result is used. When no
 * face is in use, metrics fall back to fixed proportions of the size and GlyphAt returns null.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#ifndef BF_NO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include "log/Log.h"
#include "render/AssetBytes.h"
#include "render/Renderer.h"
#include "text/Glyphs.h"
#include "text/Text.h"

namespace Engine {

namespace {
constexpr int kPage = 1024;
// Empty pixels to the right of and above a glyph, which keep its neighbours out of filtered
// samples.
constexpr int kPad = 1;

// Auto uses the stub when there is no GPU, On forces it, and Off tries the real face even without
// a GPU.
enum class StubMode { Auto, On, Off };

// A row of glyphs in a page: y is its bottom row, height includes the padding, and x is the next
// free column.
struct Shelf {
    int y, height, x;
};

struct PageState {
    std::shared_ptr<Texture> tex;
    std::vector<Shelf> shelves;
    int nextY = 0;
};

struct FontState {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes;       // FreeType reads the face from this buffer
    std::string path;
    // Set once a face has been looked for, whether or not one was found, so a failure is not
    // repeated and logged for each piece of text.
    bool tried = false;
    StubMode stub = StubMode::Auto;
    int currentSize = 0;
    // Keyed by pixel size in the high 32 bits and code point in the low 32. GlyphAt hands out
    // pointers into this map, which stay good when it grows because unordered_map does not move
    // its elements.
    std::unordered_map<uint64_t, Glyphs::Glyph> glyphs;
    std::unordered_map<int, Glyphs::Metrics> metrics;
    std::vector<PageState> pages;
    // The same textures as in pages, as a plain list for Fonts::Pages; the two grow and clear
    // together.
    std::vector<std::shared_ptr<Texture>> pageTextures;
};

FontState& F() {
    static FontState f;
    return f;
}

// The face must be closed before its bytes are cleared, since FreeType reads from that buffer. The
// library stays open for the next face. Pointers from GlyphAt end here, while a layout that copied
// a page pointer keeps that texture alive.
void DropFace() {
    auto& f = F();
    if (f.face) FT_Done_Face(f.face);
    f.face = nullptr;
    f.bytes.clear();
    f.path.clear();
    f.currentSize = 0;
    f.glyphs.clear();
    f.metrics.clear();
    f.pages.clear();
    f.pageTextures.clear();
}

// The default face found and read on a thread of its own while the window opens (fontconfig's
// start and a few megabytes of font file are otherwise paid in the first drawn frame).
struct FacePrefetch {
#ifndef __EMSCRIPTEN__
    std::thread thread;
#endif
    std::string path;
    std::optional<std::vector<uint8_t>> bytes;
};
// Allocated and not deleted, because destroying a std::thread that is still joinable terminates
// the program, and a run may end before anyone takes the prefetch.
FacePrefetch& Ahead() {
    static FacePrefetch* p = new FacePrefetch;
    return *p;
}
// True when a prefetch ran: its path and bytes (none when the file could not be read) are taken.
bool TakePrefetched(std::string& path, std::optional<std::vector<uint8_t>>& bytes) {
#ifndef __EMSCRIPTEN__
    // A joinable thread doubles as the mark of a prefetch not yet taken. The join waits for it and
    // makes its writes visible here.
    if (!Ahead().thread.joinable()) return false;
    Ahead().thread.join();
    path = std::move(Ahead().path);
    bytes = std::move(Ahead().bytes);
    Ahead() = {};
    return true;
#else
    (void)path;
    (void)bytes;
    return false;
#endif
}

bool OpenFace(const std::string& path, std::optional<std::vector<uint8_t>> bytes);

void EnsureFace() {
    auto& f = F();
    if (f.tried) return;
    f.tried = true;
    std::string path;
    std::optional<std::vector<uint8_t>> bytes;
    if (!TakePrefetched(path, bytes)) {
        path = Fonts::LocateDefaultFace();
        if (!path.empty()) bytes = RenderFiles::Read(path);
    }
    if (path.empty()) {
        Log::Error("找不到中文字体（fontconfig 无 zh-cn 字体，且未设置 BREADFRONT_FONT）：文字将显示为方框");
        return;
    }
    OpenFace(path, std::move(bytes));
}

bool SetSize(int px) {
    auto& f = F();
    if (!f.face) return false;
    // Setting the size on the face is skipped when it already has it; the glyph loaded next
    // depends on this size.
    if (f.currentSize == px) return true;
    if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(px)) != 0) return false;
    f.currentSize = px;
    return true;
}

// Shelf packing: glyphs of one size have similar heights, so rows fill well.
bool Allocate(int w, int h, PageState*& page, int& x, int& y) {
    auto& f = F();
    const int pw = w + kPad, ph = h + kPad;
    if (pw > kPage || ph > kPage) return false;
    for (auto& p : f.pages) {
        // A shelf is used only if it wastes little height: a glyph 30 high with padding accepts
        // shelves 30 to 42 high (30 + 10 + 2).
        for (auto& s : p.shelves)
            if (ph <= s.height && s.height <= ph + ph / 3 + 2 && s.x + pw <= kPage) {
                page = &p; x = s.x; y = s.y; s.x += pw; return true;
            }
        if (p.nextY + ph <= kPage) {
            p.shelves.push_back({p.nextY, ph, pw});
            page = &p; x = 0; y = p.nextY; p.nextY += ph;
            return true;
        }
    }
    // Growing the vector can move the page states, so the pointer handed out is good only until
    // the next Allocate.
    PageState& np = f.pages.emplace_back();
    np.tex = std::make_shared<Texture>(kPage, kPage, TextureFormat::R8, fmt::format("glyphs{}", f.pages.size() - 1));
    np.tex->ClearDirty();
    f.pageTextures.push_back(np.tex);
    np.shelves.push_back({0, ph, pw});
    np.nextY = ph;
    page = &np; x = 0; y = 0;
    return true;
}
}  // namespace

namespace Glyphs {

bool UseFace() {
    auto& f = F();
    // The stub checks come before EnsureFace, so a stubbed or headless run does not load a font
    // from here.
    if (f.stub == StubMode::On) return false;
    if (f.stub == StubMode::Auto && !Render::HasGpu()) return false;
    EnsureFace();
    return f.face != nullptr;
}

Metrics MetricsAt(int px) {
    auto& f = F();
    px = std::max(px, 1);
    if (!UseFace()) return {0.8f * float(px), 0.2f * float(px), 1.2f * float(px)};
    auto it = f.metrics.find(px);
    if (it != f.metrics.end()) return it->second;
    Metrics m{0.8f * float(px), 0.2f * float(px), 1.2f * float(px)};
    if (SetSize(px)) {
        const auto& sm = f.face->size->metrics;
        // FreeType gives these in 1/64 pixel, so 1216 means 19. The descender is normally negative
        // and is stored as a positive depth.
        m.ascent = float(sm.ascender) / 64.f;
        m.descent = std::fabs(float(sm.descender) / 64.f);
        m.lineHeight = std::max(float(sm.height) / 64.f, m.ascent + m.descent);
    }
    f.metrics[px] = m;
    return m;
}

const Glyph* GlyphAt(int px, uint32_t cp) {
    auto& f = F();
    if (!UseFace()) return nullptr;
    px = std::max(px, 1);
    const uint64_t key = (uint64_t(uint32_t(px)) << 32) | cp;
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end()) return &it->second;
    Glyph g;
    // Failures are cached too, with a 0.6 em advance, so they are not retried on later calls.
    if (!SetSize(px)) { g.missing = true; g.advance = 0.6f * float(px); return &(f.glyphs[key] = g); }
    FT_UInt index = FT_Get_Char_Index(f.face, cp);
    // Index 0 is the face's own missing-glyph shape. It is loaded for its advance only; its bitmap
    // is left out of the atlas and the layout draws a box.
    if (index == 0) g.missing = true;
    if (FT_Load_Glyph(f.face, index, FT_LOAD_RENDER) != 0) {
        g.missing = true;
        g.advance = 0.6f * float(px);
        return &(f.glyphs[key] = g);
    }
    FT_GlyphSlot slot = f.face->glyph;
    g.advance = float(slot->advance.x) / 64.f;
    const FT_Bitmap& bm = slot->bitmap;
    if (g.missing) return &(f.glyphs[key] = g);
    // Blanks such as a space have no bitmap: they keep a null page and zero size but a real
    // advance.
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        PageState* page = nullptr;
        int x = 0, y = 0;
        const int w = int(bm.width), h = int(bm.rows);
        if (Allocate(w, h, page, x, y)) {
            auto& px8 = page->tex->Pixels();
            for (int r = 0; r < h; ++r) {
                // Bitmap rows run top-down; page rows bottom-up.
                const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
                // With y = 10 and h = 20, bitmap row 0 goes to page row 29 and row 19 to page row
                // 10.
                std::memcpy(px8.data() + size_t(y + h - 1 - r) * kPage + size_t(x), src, size_t(w));
            }
            page->tex->MarkDirty(y, y + h);
            g.width = w;
            g.height = h;
            g.bearingX = float(slot->bitmap_left);
            g.bearingY = float(slot->bitmap_top);
            g.page = page->tex;
            g.uv = {float(x) / kPage, float(y) / kPage, float(x + w) / kPage, float(y + h) / kPage};
        }
    }
    return &(f.glyphs[key] = g);
}

}  // namespace Glyphs

namespace Fonts {

std::string LocateDefaultFace() {
    // The environment variable wins over the other sources; its file is not checked until it is
    // read.
    if (const char* env = std::getenv("BREADFRONT_FONT"); env && *env) return env;
    std::string result;
#ifdef BF_NO_FONTCONFIG
    // Builds without fontconfig (the browser) carry their face in the packaged files.
#ifdef BF_BUNDLED_FONT
    result = BF_BUNDLED_FONT;
#endif
    return result;
#else
    if (!FcInit()) return result;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"));
    if (!pat) return result;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // fontconfig always answers with something; only a face that covers Simplified Chinese counts.
        const bool chinese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                             FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual;
        // The file string belongs to the match, so it is copied before the match is destroyed.
        if (chinese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            result = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    // One lookup per run: release fontconfig's caches instead of keeping them for nothing.
    FcFini();
    return result;
#endif
}

void Prefetch() {
#ifndef __EMSCRIPTEN__
    if (F().tried || Ahead().thread.joinable()) return;
    // Only fontconfig and a file read happen there; FreeType opens the face on the main thread.
    Ahead().thread = std::thread([] {
        // The thread writes only path and bytes, which TakePrefetched reads after the join.
        FacePrefetch& a = Ahead();
        a.path = LocateDefaultFace();
        if (!a.path.empty()) a.bytes = RenderFiles::Read(a.path);
    });
#endif
}

bool LoadFace(const std::string& path) {
    std::string ignoredPath;
    std::optional<std::vector<uint8_t>> ignored;
    TakePrefetched(ignoredPath, ignored);  // a face asked for by name wins over the default read ahead
    // Stops EnsureFace from replacing this face with the default one, also when opening it fails.
    F().tried = true;
    return OpenFace(path, RenderFiles::Read(path));
}

}  // namespace Fonts

namespace {
bool OpenFace(const std::string& path, std::optional<std::vector<uint8_t>> bytes) {
    auto& f = F();
    f.tried = true;
    // The old face goes first, so a failed open leaves no face rather than the previous one.
    DropFace();
    if (!f.lib && FT_Init_FreeType(&f.lib) != 0) {
        Log::Error("FreeType 初始化失败");
        return false;
    }
    if (!bytes || bytes->empty()) {
        Log::Error("字体 {}: 文件无法读取，文字将显示为方框", path);
        return false;
    }
    // FreeType does not copy a memory face, so the bytes move into the shared state before it is
    // opened and stay there as long as it is.
    f.bytes = std::move(*bytes);
    if (FT_New_Memory_Face(f.lib, f.bytes.data(), FT_Long(f.bytes.size()), 0, &f.face) != 0 || !f.face) {
        Log::Error("字体 {}: FreeType 无法打开，文字将显示为方框", path);
        f.face = nullptr;
        f.bytes.clear();
        return false;
    }
    f.path = path;
    FT_Select_Charmap(f.face, FT_ENCODING_UNICODE);
    // The game's fixed texts need these; a face without them would show boxes in the HUD.
    std::string missing;
    for (uint32_t cp : {0x5F00u, 0x5173u, 0x500Du, 0x4E07u, 0x25CFu, 0x25CBu})
        if (FT_Get_Char_Index(f.face, cp) == 0) missing += fmt::format(" U+{:04X}", cp);
    if (!missing.empty()) Log::Warning("字体 {}: 缺少字形{}", path, missing);
    return true;
}
}  // namespace

namespace Fonts {

const std::string& FacePath() {
    EnsureFace();
    return F().path;
}

bool HasFace() {
    EnsureFace();
    return F().face != nullptr;
}

void SetStubMetrics(bool on) { F().stub = on ? StubMode::On : StubMode::Off; }
// Can open the default face as a side effect, through UseFace.
bool UsingStub() { return !Glyphs::UseFace(); }
const std::vector<std::shared_ptr<Texture>>& Pages() { return F().pageTextures; }
int PageSize() { return kPage; }

void Reset() {
    std::string path;
    std::optional<std::vector<uint8_t>> bytes;
    // Takes and discards any read-ahead, so the next EnsureFace searches afresh instead of using
    // an old result.
    TakePrefetched(path, bytes);
    DropFace();
    F().tried = false;
    F().stub = StubMode::Auto;
}

}  // namespace Fonts
}  // namespace Engine
