/*
 * Lays out every loadable skeleton of the skeletons folder as a row with one cell per animation,
 * split into pages. Build first loads all the rows, because the widest one sets the width of the
 * view, and the view's height then decides how many rows a page takes. It then creates the nodes
 * page by page and gives each cell its skeleton, animation, mode and idle clip. The pages and
 * their titles go to a pager component. SheetOrder and Caption work on animation names alone and
 * touch no scene.
 */
#include "Showcase/CharacterSheet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/EnemyDataList.h"
#include "Showcase/CharacterSheetCell.h"
#include "Showcase/CharacterSheetPager.h"
#include "assets/Assets.h"
#include "camera/Camera.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "scenes/Scenes.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawable.h"
#include "text/TextDrawable.h"

namespace Showcase {

using namespace Engine;

namespace {

constexpr Color kInk{0.231f, 0.165f, 0.125f, 1};
constexpr Color kPaper{1, 0.973f, 0.882f, 1};
// World layout: a name column, then one cell per animation. Characters are 1.5-2 units tall.
constexpr float kHeaderW = 2.1f;
constexpr float kCellW = 1.85f;
constexpr float kRowH = 2.75f;
constexpr float kTitleH = 0.75f;
constexpr float kGroundDepth = 0.62f;  // lawn below the standing line, where the captions sit

// A tile already known by this name is returned as it is and the colour is ignored, so each colour
// needs a name of its own. A new one is 16 pixels at 16 per unit.
const Sprite* Tile(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    if (const Sprite* s = Sprites::Find(name)) return s;
    std::vector<uint8_t> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) { px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = 255; }
    return Sprites::Add(name, 16, 16, px.data(), {0.5f, 0.5f}, 16);  // a one-unit square
}

// The tile is one unit wide and high, so the scale is directly the block's size in world units.
void Block(Node* parent, const Sprite* s, Vec3 pos, Vec2 size, int order) {
    Node* n = parent->CreateChild("Tile");
    n->SetPosition(pos);
    n->SetLocalScale({size.x, size.y, 1});
    auto* d = n->Add<SpriteDrawable>();
    d->SetSprite(s);
    d->SetLayer("Background");
    d->order = order;
}

// With a null parent the label becomes a root of its own, which is how the page titles are made.
Node* Label(Node* parent, const std::string& text, Vec3 pos, float size, Color color) {
    Node* n = parent ? parent->CreateChild("Label") : Node::CreateRoot("Label");
    n->SetPosition(pos);
    auto* t = n->Add<TextDrawable>();
    t->SetText(text);
    t->Style().size = size;
    t->Style().color = color;
    t->Style().alignH = TextAlignH::Center;
    t->Style().alignV = TextAlignV::Middle;
    t->Style().wrap = false;
    t->SetLayer("Foreground");
    return n;
}

// charId -> Chinese name, from the definition lists (a skeleton without a record shows its id).
std::map<std::string, std::string> CharacterNames() {
    std::map<std::string, std::string> names;
    using Characters::Common::AllyDataList;
    using Characters::Common::EnemyDataList;
    // A list that fails to load only leaves its names out. The enemies are read second, so an id
    // in both lists takes the enemy's name.
    if (auto allies = Assets::Get<AllyDataList>(AllyDataList::AssetPath))
        for (const auto& a : allies->List()) names[a.charId] = a.charName;
    if (auto enemies = Assets::Get<EnemyDataList>(EnemyDataList::AssetPath))
        for (const auto& e : enemies->List()) names[e.charId] = e.charName;
    return names;
}

std::string Stem(const std::string& path) {
    // For a path without a slash, npos + 1 wraps to 0 and the whole string is kept.
    // "skeletons/Bard.json" gives "Bard".
    std::string s = path.substr(path.find_last_of('/') + 1);
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0) s.resize(s.size() - 5);
    return s;
}

// The first looping idle of a character, for the hit reaction to play over.
std::string IdleOf(const SkeletonData& data) {
    // The order of the picks counts before the order of the animations: a "ready/idle" anywhere
    // wins over a plain "idle" listed earlier. With no match the result is empty.
    for (const char* pick : {"ready/idle", "squat/idle1", "guitar/idle", "default/idle", "idle"})
        for (const Animation& a : data.animations)
            if (a.name.find(pick) != std::string::npos) return a.name;
    return {};
}

}  // namespace

// Sorts by a rank found from parts of the name: "default/death", "default/idle" and "default/run"
// have ranks 80, 30 and 10 and come out as run, idle, death.
std::vector<std::string> CharacterSheet::SheetOrder(std::vector<std::string> names) {
    auto rank = [](const std::string& n) {
        static const std::pair<const char*, int> kRanks[] = {
            {"starting", 90}, {"death", 80}, {"launch", 70}, {"mixed_hit", 65}, {"restrain", 66}, {"get_up", 67},
            {"complete", 45}, {"attack", 40}, {"work", 40}, {"go_back", 48}, {"fly", 46}, {"shapeshift", 44},
            {"idle", 30}, {"prepare", 20}, {"/start", 20}, {"run", 10}, {"walk", 10}};
        // The first key found wins, so the table's order matters: a name with "/starting" also
        // contains "/start", and gets 90 only because "starting" is listed first.
        for (const auto& [key, r] : kRanks)
            if (n.find(key) != std::string::npos) return r;
        // Unknown names fall between the actions and the hit reactions.
        return 50;
    };
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const int ra = rank(a), rb = rank(b);
        // Names of equal rank go by alphabet, so the result does not depend on the order in the
        // file.
        return ra != rb ? ra < rb : a < b;
    });
    return names;
}

// Builds a short caption from the slash-separated parts: "default/squat/idle1" gives "蹲·待机一", as
// "default" has no word in the state table and is dropped.
std::string CharacterSheet::Caption(const std::string& name) {
    static const std::map<std::string, std::string> kWords = {
        {"run", "奔跑"},        {"walk", "行走"},      {"idle", "待机"},       {"idle1", "待机一"},
        {"idle2", "待机二"},    {"prepare", "架设"},   {"start", "蹲下"},      {"complete", "出炉"},
        {"attack", "攻击"},     {"work", "演奏"},      {"death", "死亡"},      {"mixed_hit", "受击"},
        {"launch", "击飞"},     {"restrain", "被擒"},  {"get_up", "起身"},     {"starting", "头像"},
        {"shapeshift", "变身"}, {"fly", "飞行"},       {"go_back", "返回"},    {"idle_curse", "诅咒"}};
    static const std::map<std::string, std::string> kStates = {
        {"stand", "站"}, {"squat", "蹲"}, {"ready", "就绪"}, {"eagle", "鹰"}, {"cheems", "小狗"}};
    std::vector<std::string> parts;
    size_t from = 0;
    // The test includes the end of the string, so an empty name or a trailing slash still adds an
    // empty last part, and parts.back() below is valid for every input.
    while (from <= name.size()) {
        const size_t slash = name.find('/', from);
        parts.push_back(name.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    std::string out;
    // States in the middle of the name come before the one at its start. The last part is never
    // taken as a state here.
    for (size_t i = 1; i + 1 < parts.size(); ++i)
        if (auto s = kStates.find(parts[i]); s != kStates.end()) out += s->second + "·";
    if (parts.size() > 1)
        if (auto s = kStates.find(parts[0]); s != kStates.end()) out += s->second + "·";
    auto w = kWords.find(parts.back());
    // A last part without a translation is shown as it is.
    out += w != kWords.end() ? w->second : parts.back();
    return out;
}

void CharacterSheet::Build(bool silhouettes, const char* sceneName) {
    struct Row {
        std::string id;
        std::shared_ptr<const SkeletonData> data;
        std::vector<std::string> animations;
    };
    std::vector<Row> rows;
    // At least four columns, so that a few short rows do not zoom the view in too far.
    size_t columns = 4;
    for (const std::string& file : Assets::ListFolder("skeletons", ".json")) {
        auto data = SkeletonData::Load(file);
        if (!data) continue;  // logged by the loader
        Row r{Stem(file), data, {}};
        for (const Animation& a : data->animations) r.animations.push_back(a.name);
        r.animations = SheetOrder(std::move(r.animations));
        columns = std::max(columns, r.animations.size());
        rows.push_back(std::move(r));
    }

    // The width of the widest row fills the screen; as many rows as fit make a page.
    const Vec2 screen = Platform::ScreenSize();
    // A screen that reports no size yet counts as 16:9, which also avoids a division by zero.
    const float aspect = screen.x > 0 && screen.y > 0 ? screen.x / screen.y : 16.f / 9.f;
    const float width = kHeaderW + float(columns) * kCellW + 0.3f;
    const float height = width / aspect;
    // With 12 columns the width is 2.1 + 22.2 + 0.3 = 24.6 and the height at 16:9 about 13.84, so
    // (13.84 - 0.75) / 2.75 = 4.76 gives 4 rows. The minimum of 1 keeps the next division valid.
    const int fit = std::max(1, int((height - kTitleH) / kRowH));
    // Rounded up: 5 rows with 4 to a page need (5 + 3) / 4 = 2 pages, and the same rounding below
    // then puts 3 on each.
    const int pageCount = std::max(1, (int(rows.size()) + fit - 1) / fit);
    // Balanced pages (3 + 2 rather than 4 + 1), so no page is nearly empty.
    const int perPage = std::max(1, (int(rows.size()) + pageCount - 1) / pageCount);

    Camera* cam = Camera::CreateMain();
    cam->size = height / 2;
    cam->background = {0.702f, 0.898f, 0.988f, 1};  // sky #b3e5fc
    const Sprite* light = Tile("sheet_grass_light", 0x8b, 0xc3, 0x4a);
    const Sprite* dark = Tile("sheet_grass_dark", 0x68, 0x9f, 0x38);
    const Sprite* wood = Tile("sheet_wood", 0x8d, 0x6e, 0x63);

    const auto names = CharacterNames();
    const float left = -width / 2 + 0.15f;
    // The rows of a page sit in the middle of the space under the title.
    const float spare = std::max(0.f, height - kTitleH - float(perPage) * kRowH);
    // The spare height is shared above and below. It is counted for a full page, so a shorter last
    // page starts at the same height as the others.
    const float top = height / 2 - kTitleH - spare / 2;
    auto* pager = Node::CreateRoot("CharacterSheetPager")->Add<CharacterSheetPager>();
    pager->sceneName = sceneName;
    pager->builtFor = screen;
    for (int p = 0; p < pageCount; ++p) {
        Node* page = Node::CreateRoot("Page" + std::to_string(p + 1));
        pager->pages.push_back(Handle<Node>(page));
        std::string title = std::string(silhouettes ? "角色剪影表 · " : "角色动画表 · ") + std::to_string(rows.size()) + " 个角色";
        if (pageCount > 1) title += " · 第 " + std::to_string(p + 1) + "/" + std::to_string(pageCount) + " 页";
        // The title is not a child of its page, so the pager keeps it in a second list; the same
        // index means the same page in both.
        pager->titles.push_back(Handle<Node>(Label(nullptr, title, {0, height / 2 - kTitleH / 2, 0}, 0.42f, kInk)));
        const int first = p * perPage;
        const int last = std::min(int(rows.size()), first + perPage);
        for (int i = first; i < last; ++i) {
            const Row& r = rows[i];
            // The first row stands 2.08 below the top. Its lawn reaches 0.62 further to 2.70,
            // which leaves 0.05 before the next row begins at 2.75.
            const float ground = top - float(i - first) * kRowH - (kRowH - kGroundDepth) + 0.05f;
            Node* row = page->CreateChild(r.id);
            // The name plate and the lawn strip the row stands on.
            Block(row, wood, {left + kHeaderW / 2 - 0.05f, ground + 0.55f, 5}, {kHeaderW - 0.2f, 1.5f}, 0);
            auto name = names.find(r.id);
            Label(row, name != names.end() ? name->second : r.id, {left + kHeaderW / 2 - 0.05f, ground + 0.8f, 0},
                  0.4f, kPaper);
            Label(row, r.id, {left + kHeaderW / 2 - 0.05f, ground + 0.3f, 0}, 0.24f, kPaper);
            const std::string idle = IdleOf(*r.data);
            for (size_t c = 0; c < r.animations.size(); ++c) {
                const std::string& anim = r.animations[c];
                const float x = left + kHeaderW + (float(c) + 0.5f) * kCellW;
                // Adding the row's index to the column's shifts the pattern by one in each row, so
                // the two greens alternate both across and down.
                Block(row, (c + i) % 2 ? dark : light, {x, ground - kGroundDepth / 2, 5}, {kCellW, kGroundDepth}, 0);
                Node* ch = row->CreateChild(anim);
                // The depth follows the standing line, so a lower row has a smaller z than the one
                // above it.
                ch->SetPosition({x, ground, 0.1f * ground});
                Node* skNode = ch->CreateChild("Skeleton");
                auto* s = skNode->Add<Skeleton>();
                skNode->Add<SkeletonDrawable>()->SetLayer("Character");
                s->SetData(r.data);
                if (silhouettes) s->SetColor(kInk);  // multiplies every part: the outline alone
                auto* cell = ch->Add<CharacterSheetCell>();
                cell->skeleton = Handle<Skeleton>(s);
                cell->animation = anim;
                cell->mode = CharacterSheetCell::ModeFor(anim);
                // Empty when the character has no idle animation.
                cell->base = idle;
                Label(row, Caption(anim), {x, ground - 0.2f, 0}, 0.27f, kPaper);
                Label(row, anim, {x, ground - 0.46f, 0}, 0.17f, kPaper);
            }
        }
    }
    Log::Info("CharacterSheet: {} 个角色, {} 页, 每页 {} 行", rows.size(), pageCount, perPage);
}

// Both scenes use the same Build; each passes its own name, which is stored in the pager.
BF_REGISTER_SCENE(CharacterSheet::kSceneName, [] { CharacterSheet::Build(false, CharacterSheet::kSceneName); });
BF_REGISTER_SCENE(CharacterSheet::kSilhouetteSceneName,
                  [] { CharacterSheet::Build(true, CharacterSheet::kSilhouetteSceneName); });

}  // namespace Showcase
