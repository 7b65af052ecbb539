/*
 * Checks how JSON files under an asset root turn into cached typed objects, what is logged when a
 * file or field is bad, and how templates built in code join scene preloading. Tests write files
 * into a temporary root with Put, load them as Gear or Tint, and compare both values and captured
 * log, so message texts and counts are part of what is tested. The root and the cache are shared
 * state: the fixture restores the root, and a test that rewrites a loaded file clears the cache
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/TestApp.h"
#include "assets/Assets.h"
#include "assets/Templates.h"
#include "core/Config.h"
#include "core/Core.h"
#include "log/Log.h"
#include "random/Random.h"
#include "scenes/Scenes.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
// Files store the slot as its number, so renumbering would change the meaning of existing data,
// and a new last slot needs the upper bound in Gear::FromJson raised.
enum class Slot { Weapon = 0, Armor = 1, Ring = 2 };

// A small data asset in the shape the game's equipment takes.
struct Gear {
    struct Mod {
        std::string stat;
        float value = 0;
    };
    std::string name = "unnamed";
    Slot slot = Slot::Weapon;
    int level = 1;
    bool unique = false;
    std::vector<Mod> modifiers;

    // Hands the current member value to each reader as the fallback, so an absent field is no
    // error and a fresh Gear keeps its defaults.
    static void FromJson(const JsonField& j, Gear& g) {
        g.name = j["name"].String(g.name);
        g.slot = j["slot"].Enum(g.slot, 0, 2);
        g.level = j["level"].Int(g.level);
        g.unique = j["unique"].Bool(g.unique);
        JsonField mods = j["modifiers"];
        // Size is 0 for an absent list, and a value that is not an array gives one error and no
        // elements.
        for (size_t i = 0; i < mods.Size(); ++i) {
            Mod m;
            // No fallback: an absent stat stays empty without an error here, and Validate reports
            // it once.
            m.stat = mods[i]["stat"].String();
            m.value = mods[i]["value"].Float();
            g.modifiers.push_back(m);
        }
    }
    // Runs on the filled object and uses the JSON only to name the field at fault. The default
    // level 1 lies within 1..18, so a level of the wrong type is reported by the reader alone.
    void Validate(const JsonField& j) const {
        j["level"].CheckRange(level, 1, 18);
        // The index fits the file because FromJson adds one entry per array element, incomplete
        // ones included; skipping any there would make messages name the wrong element.
        for (size_t i = 0; i < modifiers.size(); ++i)
            if (modifiers[i].stat.empty()) j["modifiers"][i]["stat"].Error("must name a stat");
    }
};

// A type that registers plain functions instead of members.
struct Tint {
    float r = 1, g = 1, b = 1;
};
void TintFromJson(const JsonField& j, Tint& t) {
    t.r = j["r"].Float(t.r);
    t.g = j["g"].Float(t.g);
    t.b = j["b"].Float(t.b);
}
void TintValidate(const JsonField& j, const Tint& t) {
    if (t.r > 1) j["r"].Error("above 1");
}

struct AssetsTest : ::testing::Test {
    TestApp app;
    fs::path dir;
    void SetUp() override {
        Log::SetEcho(false);
        dir = fs::temp_directory_path() / ("bf_assets_" + Random::Guid());
        fs::create_directories(dir);
        Assets::SetRoot(dir.string());
    }
    void TearDown() override {
        // The root is global, so it must leave the temporary folder before the next test.
        Assets::SetRoot(BF_ASSET_DIR);
        std::error_code ec;
        fs::remove_all(dir, ec);
        Log::SetEcho(true);
    }
    // Creates folders as needed and replaces a file already there. The stream is a temporary that
    // closes at the end of its statement, so the next read sees the whole text.
    void Put(const std::string& rel, const std::string& text) {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

// The counts are shared by all instances and carry over between tests, so a test zeroes them
// before measuring.
struct Spy : Component {
    BF_COMPONENT(Spy)
public:
    static inline int updates = 0, creates = 0;
    void OnCreate() override { ++creates; }
    void Update() override { ++updates; }
};
}  // namespace

TEST_F(AssetsTest, FilesAreReadUnderTheRootAndFoldersListInByteOrder) {
    Put("SO/Equipments/b.json", "{}");
    // b.json and B.json must be two files, so this test needs a case-sensitive file system.
    Put("SO/Equipments/B.json", "{}");
    Put("SO/Equipments/a.json", "{}");
    Put("SO/Equipments/10.json", "{}");
    Put("SO/Equipments/9.json", "{}");
    Put("SO/Equipments/\xe5\x89\x91.json", "{}");  // a Chinese file name sorts after ASCII
    Put("SO/Equipments/notes.txt", "x");
    Put("SO/Equipments/sub/deep.json", "{}");
    // Names compare as bytes: "10" precedes "9" because '1' is below '9', and upper case precedes
    // lower case. The text file and the subfolder's content are left out.
    EXPECT_EQ(Assets::ListFolder("SO/Equipments"),
              (std::vector<std::string>{"SO/Equipments/10.json", "SO/Equipments/9.json", "SO/Equipments/B.json",
                                        "SO/Equipments/a.json", "SO/Equipments/b.json",
                                        "SO/Equipments/\xe5\x89\x91.json"}));
    // Six JSON files in the folder and one below it; notes.txt does not count.
    EXPECT_EQ(Assets::ListTree("SO").size(), 7u);

    auto text = Assets::ReadText("SO/Equipments/notes.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "x");
    EXPECT_EQ(Assets::ReadText((dir / "SO/Equipments/notes.txt").string()), text);  // absolute paths too
    EXPECT_FALSE(Assets::ReadFile("SO/missing.json"));
    EXPECT_FALSE(Assets::ReadFile("SO/Equipments"));  // a folder is not a file

    LogCapture cap;
    EXPECT_TRUE(Assets::ListFolder("SO/Nowhere").empty());
    EXPECT_TRUE(cap.Contains("SO/Nowhere"));
}

TEST_F(AssetsTest, DataAssetsLoadWithDefaultsForMissingFields) {
    Put("SO/Equipments/sword.json",
        R"({"name": "木剑", "slot": 0, "level": 3, "unique": 1,
            "modifiers": [{"stat": "攻击力", "value": 5}, {"stat": "暴击率", "value": 0.05}]})");
    Put("SO/Equipments/plain.json", "{}");
    LogCapture cap;
    auto sword = Assets::Get<Gear>("SO/Equipments/sword");  // ".json" may be left out
    ASSERT_TRUE(sword);
    EXPECT_EQ(sword->name, "木剑");
    EXPECT_EQ(sword->level, 3);
    EXPECT_TRUE(sword->unique);
    ASSERT_EQ(sword->modifiers.size(), 2u);
    EXPECT_FLOAT_EQ(sword->modifiers[1].value, 0.05f);
    EXPECT_EQ(Assets::Get<Gear>("SO/Equipments/sword.json"), sword);  // cached: the same object

    auto plain = Assets::Get<Gear>("SO/Equipments/plain.json");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "unnamed");
    EXPECT_EQ(plain->level, 1);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
}

TEST_F(AssetsTest, ErrorsNameTheFileAndTheField) {
    struct Case { const char* json; const char* message; };
    // Each row must give exactly one error with its full path. The last one has no field name
    // because the root itself has the wrong type.
    const Case cases[] = {
        {R"({"modifiers": [{"stat": "a", "value": 1}, {"stat": "b", "value": 2}, {"stat": "c", "value": "x"}]})",
         "SO/Equipments/sword.json: field 'modifiers[2].value': expected a number"},
        {R"({"level": "three"})", "SO/Equipments/sword.json: field 'level': expected an integer"},
        {R"({"level": 2.5})", "SO/Equipments/sword.json: field 'level': expected an integer"},
        {R"({"level": 40})", "SO/Equipments/sword.json: field 'level': value 40 outside 1..18"},
        {R"({"slot": 7})", "SO/Equipments/sword.json: field 'slot': value 7 is not one of 0..2"},
        {R"({"name": 12})", "SO/Equipments/sword.json: field 'name': expected a string"},
        {R"({"unique": "yes"})", "SO/Equipments/sword.json: field 'unique': expected true or false"},
        {R"({"modifiers": {"stat": "a"}})", "SO/Equipments/sword.json: field 'modifiers': expected an array"},
        {R"({"modifiers": [{"value": 1}]})", "SO/Equipments/sword.json: field 'modifiers[0].stat': must name a stat"},
        {R"({"level": 99999999999})", "SO/Equipments/sword.json: field 'level': integer out of range"},
        {R"([1, 2])", "SO/Equipments/sword.json: expected an object"},
    };
    for (const Case& c : cases) {
        Put("SO/Equipments/sword.json", c.json);
        // The path is the same for every row, so without this Get would return the first row's
        // object and log nothing.
        Assets::ClearCache();
        LogCapture cap;
        auto g = Assets::Get<Gear>("SO/Equipments/sword.json");
        EXPECT_TRUE(g) << c.json;  // bad fields fall back to their defaults, the asset still loads
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << c.json;
        EXPECT_TRUE(cap.Contains(c.message)) << c.json << "\n got: "
                                             << (cap.Lines().empty() ? "" : cap.Lines()[0].second);
    }
}

TEST_F(AssetsTest, UnreadableFilesGiveNothingAndAreReportedOnce) {
    Put("SO/Equipments/broken.json", R"({"name": "x",, })");
    Put("SO/Equipments/huge.json", R"({"name": "x", "price": 1e999})");  // no double holds it
    LogCapture cap;
    EXPECT_FALSE(Assets::Get<Gear>("SO/Equipments/broken.json"));
    EXPECT_FALSE(Assets::Get<Gear>("SO/Equipments/broken.json"));
    EXPECT_FALSE(Assets::Get<Gear>("SO/Equipments/absent.json"));
    EXPECT_FALSE(Assets::Get<Gear>("SO/Equipments/huge.json"));
    // Four requests, three errors: the second request for broken.json fails again without a new
    // report.
    EXPECT_EQ(cap.Count(LogLevel::Error), 3);
    EXPECT_TRUE(cap.Contains("SO/Equipments/broken.json: invalid JSON"));
    EXPECT_TRUE(cap.Contains("SO/Equipments/huge.json: invalid JSON"));
    EXPECT_TRUE(cap.Contains("SO/Equipments/absent.json: cannot read"));
}

TEST_F(AssetsTest, FoldersLoadInFileNameOrderAndSkipBrokenFiles) {
    Put("SO/BuffCards/c.json", R"({"name": "c"})");
    Put("SO/BuffCards/a.json", R"({"name": "a"})");
    Put("SO/BuffCards/b.json", R"({"name": )");
    Put("SO/BuffCards/readme.md", "not data");
    LogCapture cap;
    auto all = Assets::GetFolder<Gear>("SO/BuffCards");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, "a");
    EXPECT_EQ(all[1]->name, "c");
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("SO/BuffCards/b.json"));
    EXPECT_EQ(Assets::GetFolder<Gear>("SO/BuffCards")[0], all[0]);

    // Cached for the run: the folder is not listed again (and the broken file not reported again).
    Put("SO/BuffCards/d.json", R"({"name": "d"})");
    // The trailing slash reaches the same cached folder, so d.json stays unseen and the count is
    // still 2.
    EXPECT_EQ(Assets::GetFolder<Gear>("SO/BuffCards/").size(), 2u);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    Assets::ClearCache();
    EXPECT_EQ(Assets::GetFolder<Gear>("SO/BuffCards").size(), 3u);
}

TEST_F(AssetsTest, UnresolvedReferencesAreErrorsAndStayEmpty) {
    Templates::Register("Prefabs/Characters/Bard", [](Node&) {});
    Put("SO/Allies.json", R"({"list": [{"prefab": "Prefabs/Characters/Bard"}, {"prefab": "Prefabs/Characters/Nobody"},
                                        {"prefab": ""}, {}]})");
    auto doc = Assets::Detail::LoadDocument("SO/Allies.json");
    ASSERT_TRUE(doc);
    auto isTemplate = [](const std::string& p) { return Templates::Contains(p); };
    LogCapture cap;
    JsonField list = doc->Root()["list"];
    EXPECT_EQ(list[0]["prefab"].Reference("template", isTemplate), "Prefabs/Characters/Bard");
    EXPECT_EQ(list[1]["prefab"].Reference("template", isTemplate), "");
    EXPECT_EQ(list[2]["prefab"].Reference("template", isTemplate), "");
    EXPECT_EQ(list[3]["prefab"].Reference("template", isTemplate), "");
    // Only the unknown name is an error; an entry without the field just gives an empty result.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("SO/Allies.json: field 'list[1].prefab': unknown template 'Prefabs/Characters/Nobody'"));
    EXPECT_EQ(doc->Errors(), 1);
}

TEST_F(AssetsTest, RegisteredFunctionsServeTypesWithoutMembers) {
    // Must come before the first Get, since Tint has no FromJson or Validate of its own to fall
    // back on.
    Assets::RegisterType<Tint>(&TintFromJson, &TintValidate);
    Put("Materials/red.json", R"({"r": 2, "g": 0})");
    LogCapture cap;
    auto t = Assets::Get<Tint>("Materials/red");
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->g, 0);
    EXPECT_FLOAT_EQ(t->b, 1);
    EXPECT_TRUE(cap.Contains("Materials/red.json: field 'r': above 1"));
}

TEST_F(AssetsTest, ContentCheckParsesEveryFileAndRunsDeclaredLoaders) {
    Put("SO/Equipments/good.json", R"({"name": "good"})");
    Put("SO/Equipments/bad.json", R"({"modifiers": [{"stat": "a", "value": true}]})");
    Put("Other/typo.json", R"({"x": 1,})");
    // Declaring ties the folder to Gear, so the check also loads its files. That finds bad.json,
    // which is well-formed JSON with a value of the wrong type; typo.json lies outside and fails
    // at parsing.
    Assets::DeclareFolder<Gear>("SO/Equipments");
    LogCapture cap;
    // The result counts files looked at, broken ones included: two under Equipments and one under
    // Other.
    EXPECT_EQ(Assets::CheckAll(), 3);
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_TRUE(cap.Contains("SO/Equipments/bad.json: field 'modifiers[0].value': expected a number"));
    EXPECT_TRUE(cap.Contains("Other/typo.json: invalid JSON"));
    // The folder exists only under this test's root, so the declaration must not remain for later
    // checks.
    Assets::Undeclare("SO/Equipments");
}

TEST(AssetsContent, EveryAuthoredJsonFileParses) {
    TestApp app;
    Log::SetEcho(true);  // a failure shows the offending file
    Assets::SetRoot(BF_ASSET_DIR);
    LogCapture cap;
    Assets::CheckAll();
    for (const auto& [level, text] : cap.Lines())
        if (level == LogLevel::Error) ADD_FAILURE() << text;
}

TEST_F(AssetsTest, TemplatesAreBuiltOnceOnFirstUseAndNeverUpdated) {
    int builds = 0;
    Templates::Register("Prefabs/Test/Unit", [&](Node& root) {
        ++builds;
        root.CreateChild("Skeleton")->Add<Spy>();
    });
    EXPECT_TRUE(Templates::Contains("Prefabs/Test/Unit"));
    EXPECT_EQ(builds, 0);
    Spy::updates = 0;
    Node* t = Templates::Get("Prefabs/Test/Unit");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Name(), "Unit");
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(Templates::Get("Prefabs/Test/Unit"), t);
    EXPECT_EQ(builds, 1);
    ASSERT_NE(t->FindBelow<Spy>(true), nullptr);  // readable without cloning
    // The template is inactive, so three frames leave its Spy untouched, while the clone below is
    // updated.
    app.Run(3);
    EXPECT_EQ(Spy::updates, 0);

    Handle<Node> copy = Clone(*t, nullptr, "Unit(Clone)");
    app.Run(2);
    EXPECT_GT(Spy::updates, 0);
    EXPECT_TRUE(copy);

    LogCapture cap;
    EXPECT_EQ(Templates::Get("Prefabs/Unknown"), nullptr);
    EXPECT_EQ(cap.Lines().size(), 0u);  // the caller decides whether that is worth a message
}

TEST_F(AssetsTest, AThrowingBuilderGivesNoTemplateAndATemplateIsRebuiltAfterAReset) {
    // While this is off, an exception from a builder is logged and Get returns null. The flag is
    // global, so it is turned on again right after.
    Config::rethrowGameErrors = false;
    Templates::Register("Prefabs/Broken", [](Node&) { throw std::runtime_error("missing sprite"); });
    LogCapture cap;
    EXPECT_EQ(Templates::Get("Prefabs/Broken"), nullptr);
    EXPECT_TRUE(cap.Contains("Prefabs/Broken"));
    Config::rethrowGameErrors = true;

    int builds = 0;
    Templates::Register("Prefabs/Again", [&](Node&) { ++builds; });
    // A handle does not keep its node alive, so it can show that the reset destroyed the template.
    // The registration survives, which is why the next Get builds a second time.
    Handle<Node> first(Templates::Get("Prefabs/Again"));
    App::ResetAll();  // what the next test's harness does
    EXPECT_FALSE(first);
    EXPECT_NE(Templates::Get("Prefabs/Again"), nullptr);
    EXPECT_EQ(builds, 2);
}

TEST_F(AssetsTest, ScenePreloadListsBuildTemplatesBeforeActivation) {
    int builds = 0;
    Templates::Register("Prefabs/Preloaded", [&](Node&) { ++builds; });
    Put("SO/Equipments/sword.json", "{}");
    bool built = false;
    Scenes::Register("PreloadScene", [&] { built = true; },
                     {"Prefabs/Preloaded", "SO/Equipments/sword", "SO/Equipments", "Prefabs/Nowhere"});
    LogCapture cap;
    SceneLoad load = Scenes::BeginLoad("PreloadScene");
    // Steps until the load reaches 0.9, where it waits for Commit, but at most five frames so that
    // a stuck load fails the checks instead of hanging.
    for (int i = 0; i < 5 && load.Progress() < 0.9f; ++i) app.Step();
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(built);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("Prefabs/Nowhere"));
    load.Commit();
    app.Step();
    EXPECT_TRUE(built);
}
