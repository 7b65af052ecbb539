#include "render/Sprites.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <stb_rect_pack.h>

#include <atomic>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "log/Log.h"
#include "render/AssetBytes.h"

namespace Engine {

Rect Sprite::Bounds() const {
    if (vertices.empty()) return {};
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (const Vec2& v : vertices) {
        x0 = std::min(x0, v.x); x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y); y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
constexpr int kPage = 2048;
constexpr int kPad = 2;  // transparent gutter so linear filtering never reads a neighbour

struct Page {
    std::shared_ptr<Texture> texture;
    stbrp_context ctx{};
    std::vector<stbrp_node> nodes;
};

struct SpriteStore {
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
    std::vector<std::unique_ptr<Page>> pages;
    std::vector<std::shared_ptr<Texture>> pageTextures;
    std::vector<std::string> missingLogged;
    std::vector<std::string> placeFirst;
    bool indexTried = false;
};

SpriteStore& Store() {
    static SpriteStore s;
    return s;
}

Page& NewPage() {
    auto& s = Store();
    auto p = std::make_unique<Page>();
    p->texture = std::make_shared<Texture>(kPage, kPage, TextureFormat::RGBA8,
                                           fmt::format("atlas{}", s.pages.size()));
    // A page fills from the bottom: only the rows its pictures reach are uploaded (most of the last
    // page is empty, and every row sent to a software renderer costs at start).
    p->texture->SetLiveRows(0);
    p->texture->ClearDirty();
    p->nodes.resize(kPage);
    stbrp_init_target(&p->ctx, kPage, kPage, p->nodes.data(), int(p->nodes.size()));
    s.pageTextures.push_back(p->texture);
    s.pages.push_back(std::move(p));
    return *s.pages.back();
}

// Finds room for a w x h image (plus gutter) on an existing page or a new one.
bool Place(int w, int h, Page*& page, int& x, int& y) {
    auto& s = Store();
    stbrp_rect r{};
    r.w = w + 2 * kPad;
    r.h = h + 2 * kPad;
    if (r.w > kPage || r.h > kPage) return false;
    for (auto& p : s.pages) {
        r.was_packed = 0;
        stbrp_pack_rects(&p->ctx, &r, 1);
        if (r.was_packed) { page = p.get(); x = r.x + kPad; y = r.y + kPad; return true; }
    }
    Page& p = NewPage();
    r.was_packed = 0;
    stbrp_pack_rects(&p.ctx, &r, 1);
    if (!r.was_packed) return false;
    page = &p; x = r.x + kPad; y = r.y + kPad;
    return true;
}

// A copy of a page's packer that can be tried on without changing the page. It points into
// itself, so it is built in place and never moved.
struct PackTrial {
    stbrp_context ctx{};
    std::vector<stbrp_node> nodes;
    explicit PackTrial(const Page& p) : ctx(p.ctx), nodes(p.nodes) {
        auto remap = [&](stbrp_node* n) -> stbrp_node* {
            if (!n) return nullptr;
            const stbrp_node* base = p.nodes.data();
            if (n >= base && n < base + p.nodes.size()) return nodes.data() + (n - base);
            if (n >= p.ctx.extra && n < p.ctx.extra + 2) return ctx.extra + (n - p.ctx.extra);
            return n;
        };
        ctx.active_head = remap(p.ctx.active_head);
        ctx.free_head = remap(p.ctx.free_head);
        for (stbrp_node& n : nodes) n.next = remap(n.next);
        for (stbrp_node& n : ctx.extra) n.next = remap(n.next);
    }
    PackTrial(const PackTrial&) = delete;
    PackTrial& operator=(const PackTrial&) = delete;
};

bool PackAll(stbrp_context& ctx, std::vector<stbrp_rect>& rects) {
    for (stbrp_rect& r : rects) r.was_packed = 0;
    stbrp_pack_rects(&ctx, rects.data(), int(rects.size()));
    return std::all_of(rects.begin(), rects.end(), [](const stbrp_rect& r) { return r.was_packed != 0; });
}

struct Spot {
    Page* page = nullptr;
    int x = 0, y = 0;
};

// Places a group of images (w, h) on one page, the first that holds them all (a new one if none
// does), so that the parts of one character share a page: an interface skeleton draws from one
// texture. Empty when the group cannot share any page; its images are then placed one by one.
std::vector<Spot> PlaceGroup(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<stbrp_rect> rects(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        rects[i].id = int(i);
        rects[i].w = sizes[i].first + 2 * kPad;
        rects[i].h = sizes[i].second + 2 * kPad;
        if (sizes[i].first <= 0 || sizes[i].second <= 0 || rects[i].w > kPage || rects[i].h > kPage) return {};
    }
    auto& s = Store();
    Page* target = nullptr;
    for (auto& p : s.pages) {
        PackTrial trial(*p);
        if (PackAll(trial.ctx, rects)) { target = p.get(); break; }
    }
    if (!target) {
        auto fresh = std::make_unique<Page>();
        fresh->nodes.resize(kPage);
        stbrp_init_target(&fresh->ctx, kPage, kPage, fresh->nodes.data(), int(fresh->nodes.size()));
        if (!PackAll(fresh->ctx, rects)) return {};
        target = &NewPage();
    }
    // The real page takes the same rectangles from the same state, so they land where they fitted.
    if (!PackAll(target->ctx, rects)) return {};
    std::vector<Spot> spots(sizes.size());
    for (const stbrp_rect& r : rects) spots[size_t(r.id)] = {target, r.x + kPad, r.y + kPad};
    return spots;
}

void BuildQuad(Sprite& s) {
    Vec2 size = s.WorldSize();
    float x0 = -s.pivot.x * size.x, y0 = -s.pivot.y * size.y;
    s.vertices = {{x0, y0}, {x0 + size.x, y0}, {x0 + size.x, y0 + size.y}, {x0, y0 + size.y}};
    s.uvs = {{s.uv.x, s.uv.y}, {s.uv.z, s.uv.y}, {s.uv.z, s.uv.w}, {s.uv.x, s.uv.w}};
    s.indices = {0, 1, 2, 0, 2, 3};
}

// Adds an image whose pixels are already premultiplied with row 0 at the bottom.
const Sprite* AddBottomUp(std::string_view name, int w, int h, const uint8_t* rgba, Vec2 pivot, float ppu,
                          const Spot* at = nullptr) {
    Page* page = at ? at->page : nullptr;
    int x = at ? at->x : 0, y = at ? at->y : 0;
    if (!page && (w <= 0 || h <= 0 || !Place(w, h, page, x, y))) {
        Log::Error("精灵 \"{}\": 尺寸 {}x{} 无法放入 {} 像素的图集", name, w, h, kPage);
        return nullptr;
    }
    auto& px = page->texture->Pixels();
    for (int row = 0; row < h; ++row)
        std::memcpy(px.data() + (size_t(y + row) * kPage + size_t(x)) * 4, rgba + size_t(row) * size_t(w) * 4,
                    size_t(w) * 4);
    // The gutter rows go along: filtering at the picture's edge reads them.
    const int top = std::min(y + h + kPad, kPage);
    page->texture->MarkDirty(std::max(y - kPad, 0), top);
    page->texture->SetLiveRows(std::max(page->texture->LiveRows(), top));

    auto sp = std::make_unique<Sprite>();
    sp->name = std::string(name);
    sp->texture = page->texture;
    sp->uv = {float(x) / kPage, float(y) / kPage, float(x + w) / kPage, float(y + h) / kPage};
    sp->pivot = pivot;
    sp->pixelsPerUnit = ppu > 0 ? ppu : 200;
    sp->pixelSize = {float(w), float(h)};
    BuildQuad(*sp);
    auto& store = Store();
    // Replacing keeps the old object so pointers held by drawables stay valid.
    auto it = store.sprites.find(name);
    if (it != store.sprites.end()) { *it->second = std::move(*sp); return it->second.get(); }
    const Sprite* result = sp.get();
    store.sprites.emplace(std::string(name), std::move(sp));
    return result;
}

std::string FolderOf(std::string_view path) {
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}
// One index entry waiting to be placed.
struct Pending {
    std::string name, file;
    TexturePtr img;  // decoded by the caller's own load (and its report) when not decoded ahead
    Vec2 pivot;
    float ppu;
    Vec4 border;
    // Decoded ahead: premultiplied RGBA, bottom row first, as stb made it.
    std::unique_ptr<uint8_t, void (*)(void*)> pixels{nullptr, &stbi_image_free};
    int w = 0, h = 0;
};

// The size a PNG decodes to, from its header (0 when it cannot be read): only to size batches.
size_t DecodedSize(const std::string& file) {
    auto bytes = RenderFiles::Read(file);
    if (!bytes || bytes->size() < 24) return 0;
    const uint8_t* b = bytes->data();
    const uint32_t w = uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19];
    const uint32_t h = uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23];
    return size_t(w) * size_t(h) * 4;
}

// Decodes the batch's PNGs into textures, in parallel where the platform has threads. The files
// are read here, on the calling thread (the assets layer is not shared across threads); the worker
// threads only decode, flip and premultiply into plain buffers, and the textures are made back on
// this thread. An image that fails is left undecoded: the caller's own load reports it.
// One picture decoded on a worker thread: premultiplied RGBA, bottom row first.
struct Decoded {
    std::unique_ptr<uint8_t, void (*)(void*)> pixels{nullptr, &stbi_image_free};
    int w = 0, h = 0;
};

// Decodes the files' bytes in parallel where the platform has threads. The worker threads only
// decode, flip and premultiply (nothing of the engine's state is touched there); an image that
// fails stays empty, and the caller's own load reports it.
void DecodeAll(const std::vector<std::vector<uint8_t>>& files, std::vector<Decoded>& out) {
    out.resize(files.size());
    auto decode = [&](size_t i) {
        const std::vector<uint8_t>& file = files[i];
        if (file.empty() || file.size() > size_t(INT32_MAX)) return;
        // Flipped by the decoder itself (row 0 of a texture is the image's bottom row) and
        // premultiplied in place: no copy of the pixels.
        stbi_set_flip_vertically_on_load_thread(1);
        int w = 0, h = 0, n = 0;
        stbi_uc* data = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
        stbi_set_flip_vertically_on_load_thread(0);
        if (!data) return;
        Textures::Premultiply(data, size_t(w) * size_t(h));
        out[i].pixels.reset(data);
        out[i].w = w;
        out[i].h = h;
    };
#ifdef __EMSCRIPTEN__
    for (size_t i = 0; i < files.size(); ++i) decode(i);
#else
    const size_t workers = std::min<size_t>(files.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (size_t t = 1; t < workers; ++t)
        threads.emplace_back([&] { for (size_t i; (i = next.fetch_add(1)) < files.size();) decode(i); });
    for (size_t i; (i = next.fetch_add(1)) < files.size();) decode(i);
    for (std::thread& t : threads) t.join();
#endif
}

// The default index loaded whole (read, decoded and placed on its pages) on a thread of its own
// while the window opens. Every entry point below waits for it first, so nothing else touches the
// store while it runs; what it reports is written when it is joined, on the joining thread.
struct PrefetchState {
#ifndef __EMSCRIPTEN__
    std::thread thread;
#endif
    bool started = false;
    Log::Deferred log;
};
PrefetchState& Ahead() {
    static PrefetchState* p = new PrefetchState;
    return *p;
}
void JoinPrefetch() {
#ifndef __EMSCRIPTEN__
    if (!Ahead().thread.joinable()) return;
    Ahead().thread.join();
    Ahead().log.Replay();
#endif
}

// Reads the batch's files on this thread and decodes them on every core.
void DecodeBatch(const std::vector<Pending*>& batch) {
    std::vector<Pending*> todo;
    std::vector<std::vector<uint8_t>> files;
    for (Pending* q : batch) {
        auto bytes = RenderFiles::Read(q->file);
        if (!bytes) continue;
        todo.push_back(q);
        files.push_back(std::move(*bytes));
    }
    std::vector<Decoded> out;
    DecodeAll(files, out);
    for (size_t i = 0; i < todo.size(); ++i) {
        todo[i]->pixels = std::move(out[i].pixels);
        todo[i]->w = out[i].w;
        todo[i]->h = out[i].h;
    }
}

int LoadIndexNow(std::string_view indexPath);

void EnsureIndex() {
    auto& s = Store();
    if (s.indexTried) return;
    s.indexTried = true;
    if (RenderFiles::Read(Sprites::DefaultIndexPath()))
        LoadIndexNow(Sprites::DefaultIndexPath());
    else
        Log::Warning("精灵索引 {} 不存在: 美术资源尚未构建", Sprites::DefaultIndexPath());
}

}  // namespace

namespace Sprites {

const char* DefaultIndexPath() {
#ifdef BF_BUILD_DIR
    return BF_BUILD_DIR "/art/sprites.json";
#else
    return "art/sprites.json";
#endif
}

const Sprite* Find(std::string_view name) {
    JoinPrefetch();
    EnsureIndex();
    auto& s = Store();
    auto it = s.sprites.find(name);
    return it == s.sprites.end() ? nullptr : it->second.get();
}

const Sprite* Get(std::string_view name) {
    if (const Sprite* sp = Find(name)) return sp;
    auto& s = Store();
    if (std::find(s.missingLogged.begin(), s.missingLogged.end(), name) == s.missingLogged.end()) {
        s.missingLogged.emplace_back(name);
        Log::Error("找不到精灵 \"{}\"", name);
    }
    return nullptr;
}

const Sprite* Add(std::string_view name, int width, int height, const uint8_t* rgbaTopDown, Vec2 pivot,
                  float pixelsPerUnit) {
    if (width <= 0 || height <= 0 || !rgbaTopDown) {
        Log::Error("精灵 \"{}\": 无效的图像数据", name);
        return nullptr;
    }
    if (width > kPage - 2 * kPad || height > kPage - 2 * kPad) {  // before allocating anything
        Log::Error("精灵 \"{}\": 尺寸 {}x{} 无法放入 {} 像素的图集", name, width, height, kPage);
        return nullptr;
    }
    JoinPrefetch();
    std::vector<uint8_t> flipped(size_t(width) * size_t(height) * 4);
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + size_t(y) * row, rgbaTopDown + size_t(height - 1 - y) * row, row);
    Textures::Premultiply(flipped.data(), size_t(width) * size_t(height));
    return AddBottomUp(name, width, height, flipped.data(), pivot, pixelsPerUnit);
}

int LoadIndex(std::string_view indexPath) {
    JoinPrefetch();
    return LoadIndexNow(indexPath);
}

}  // namespace Sprites

namespace {
int LoadIndexNow(std::string_view indexPath) {
    auto& store = Store();
    store.indexTried = true;
    auto bytes = RenderFiles::Read(indexPath);
    if (!bytes) {
        Log::Error("精灵索引 {}: 文件无法读取", indexPath);
        return 0;
    }
    nlohmann::json doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        Log::Error("精灵索引 {}: 不是 JSON 数组", indexPath);
        return 0;
    }
    const std::string folder = FolderOf(indexPath);
    int added = 0;
    // Sprites of one group are placed on one page: a character's parts ("baker_arm", "baker_body",
    // named alike) so an interface skeleton draws from one texture, and whatever the art puts in one
    // atlas group ("atlas": "fx" on the projectiles, so thrown things and the effects around them
    // batch together in flight). A group gathers from anywhere in the index, not only neighbours.
    std::vector<std::string> groupKeys;
    std::vector<std::vector<Pending>> groups;
    std::vector<Pending> pending;
    auto flush = [&] {
        for (Pending& q : pending) {
            if (q.pixels) continue;
            q.img = Textures::LoadPng(q.file);  // not decoded ahead: decoded (and reported) here
            if (q.img) { q.w = q.img->Width(); q.h = q.img->Height(); }
        }
        std::erase_if(pending, [](const Pending& q) { return !q.pixels && !q.img; });
        std::vector<std::pair<int, int>> sizes;
        for (const Pending& q : pending) sizes.emplace_back(q.w, q.h);
        const std::vector<Spot> spots = pending.size() > 1 ? PlaceGroup(sizes) : std::vector<Spot>{};
        for (size_t k = 0; k < pending.size(); ++k) {
            const Pending& q = pending[k];
            const Spot* at = spots.empty() ? nullptr : &spots[k];
            const uint8_t* rgba = q.pixels ? q.pixels.get() : q.img->Pixels().data();
            if (const Sprite* sp = AddBottomUp(q.name, q.w, q.h, rgba, q.pivot, q.ppu, at)) {
                const_cast<Sprite*>(sp)->border = q.border;
                ++added;
            }
        }
        pending.clear();  // the decoded pixels go with their entries
    };
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        auto bad = [&](const char* field, const char* why) {
            Log::Error("精灵索引 {}: 字段 '[{}].{}': {}", indexPath, i, field, why);
        };
        if (!e.is_object()) { bad("", "应为对象"); continue; }
        if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
            bad("name", "应为非空字符串"); continue;
        }
        if (!e.contains("file") || !e["file"].is_string()) { bad("file", "应为字符串"); continue; }
        Vec2 pivot{0.5f, 0.5f};
        if (e.contains("pivot")) {
            const auto& p = e["pivot"];
            if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                pivot = {p[0].get<float>(), p[1].get<float>()};
            else
                bad("pivot", "应为两个数字，使用 [0.5, 0.5]");
        }
        float ppu = 200;
        if (e.contains("ppu")) {
            if (e["ppu"].is_number() && e["ppu"].get<float>() > 0) ppu = e["ppu"].get<float>();
            else bad("ppu", "应为正数，使用 200");
        }
        Vec4 border{};
        if (e.contains("border")) {
            const auto& b = e["border"];
            bool ok = b.is_array() && b.size() == 4;
            for (size_t k = 0; ok && k < 4; ++k) ok = b[k].is_number() && b[k].get<float>() >= 0;
            if (ok) border = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
            else bad("border", "应为四个非负数，不使用九宫格");
        }
        const std::string name = e["name"].get<std::string>();
        std::string group = name.substr(0, name.find('_'));
        if (e.contains("atlas")) {
            if (e["atlas"].is_string() && !e["atlas"].get<std::string>().empty()) group = e["atlas"].get<std::string>();
            else bad("atlas", "应为非空字符串，按名字分组");
        }
        if (store.sprites.count(name) || std::any_of(groups.begin(), groups.end(), [&](const std::vector<Pending>& g) {
                return std::any_of(g.begin(), g.end(), [&](const Pending& q) { return q.name == name; });
            })) {
            bad("name", "重复的精灵名，保留第一个");
            continue;
        }
        const std::string file = e["file"].get<std::string>();
        auto at = std::find(groupKeys.begin(), groupKeys.end(), group);
        if (at == groupKeys.end()) {
            groupKeys.push_back(group);
            groups.emplace_back();
            at = groupKeys.end() - 1;
        }
        Pending entry;
        entry.name = name;
        entry.file = file.size() && file[0] == '/' ? file : folder + file;
        entry.pivot = pivot;
        entry.ppu = ppu;
        entry.border = border;
        groups[size_t(at - groupKeys.begin())].push_back(std::move(entry));
    }
    // The groups the first screen draws go first, in the order asked; the rest keep index order.
    if (!store.placeFirst.empty()) {
        std::vector<size_t> order(groups.size());
        for (size_t g = 0; g < order.size(); ++g) order[g] = g;
        auto rank = [&](size_t g) {
            auto it = std::find(store.placeFirst.begin(), store.placeFirst.end(), groupKeys[g]);
            return size_t(it - store.placeFirst.begin());
        };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
        std::vector<std::vector<Pending>> sorted;
        sorted.reserve(groups.size());
        for (size_t g : order) sorted.push_back(std::move(groups[g]));
        groups = std::move(sorted);
    }
    // The images are decoded a batch of groups at a time, on every core, so the whole art never
    // sits in memory twice and the start does not wait on one core decoding it all. The placing
    // stays in index order on this thread, so the pages come out the same whatever the timing.
    constexpr size_t kBatchBytes = size_t(24) << 20;
    for (size_t first = 0; first < groups.size();) {
        size_t last = first, bytes = 0;
        std::vector<Pending*> batch;
        while (last < groups.size() && (last == first || bytes < kBatchBytes)) {
            for (Pending& q : groups[last]) {
                batch.push_back(&q);
                bytes += DecodedSize(q.file);
            }
            ++last;
        }
        DecodeBatch(batch);
        for (size_t g = first; g < last; ++g) {
            pending = std::move(groups[g]);
            flush();
        }
        first = last;
    }
    return added;
}
}  // namespace

namespace Sprites {

void Prefetch() {
    PrefetchState& p = Ahead();
    if (p.started || Store().indexTried) return;
    p.started = true;
#ifndef __EMSCRIPTEN__
    p.thread = std::thread([&p] {
        Log::DeferOnThisThread(&p.log);
        EnsureIndex();
        Log::DeferOnThisThread(nullptr);
    });
#endif
}

void PlaceFirst(std::vector<std::string> groups) {
    JoinPrefetch();
    Store().placeFirst = std::move(groups);
}

const std::vector<std::shared_ptr<Texture>>& Pages() {
    JoinPrefetch();
    return Store().pageTextures;
}
int PageSize() { return kPage; }

void Reset() {
    JoinPrefetch();
    Ahead().started = false;
    auto& s = Store();
    s.sprites.clear();
    s.pages.clear();
    s.pageTextures.clear();
    s.missingLogged.clear();
    s.placeFirst.clear();
    s.indexTried = false;
}

}  // namespace Sprites
}  // namespace Engine
