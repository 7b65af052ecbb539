/*
 * Turns a battle record into JSON and back, and keeps it on disk. Serialize packs frame times into
 * runs and input into short arrays whose layout comes from the kEvents table; Parse reads the same
 * table, so both directions agree on what an entry holds. Parse checks every field before it is
 * used and stops at the first problem. Load adds the file checks in front of Parse, while Save
 * writes the serialized text to a temporary file and renames it into place. BattleRecorder then
 * feeds the loaded frames, input and screen sizes back to the engine in order.
 */
#include "Manager/BattleRecord.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "Manager/BattleDigest.h"
#include "assets/Assets.h"
#include "prefs/Prefs.h"

#ifndef BF_GAME_VERSION
// Used when the build defines no version. Such builds are then told apart only by the data
// fingerprint that GameVersion appends.
#define BF_GAME_VERSION "dev"
#endif

namespace Manager {

namespace {

using Json = nlohmann::json;
using Type = Engine::InputEvent::Type;

struct EventKind {
    const char* name;
    Type type;
    bool id, pos, amount;  // the values an entry carries after its kind
};
// The names are part of the file format: changing one makes existing records fail with an unknown
// kind. The flags fix how many values follow, so "touch down" carries an id and two coordinates,
// and "wheel" just an amount.
constexpr std::array<EventKind, 10> kEvents{{
    {"touch down", Type::TouchDown, true, true, false},
    {"touch move", Type::TouchMove, true, true, false},
    {"touch up", Type::TouchUp, true, true, false},
    {"touch cancel", Type::TouchCancel, true, false, false},
    {"mouse move", Type::MouseMove, false, true, false},
    {"mouse down", Type::MouseDown, true, false, false},
    {"mouse up", Type::MouseUp, true, false, false},
    {"wheel", Type::Wheel, false, false, true},
    {"key down", Type::KeyDown, true, false, false},
    {"key up", Type::KeyUp, true, false, false},
}};

const EventKind* KindOf(Type type) {
    for (const EventKind& k : kEvents)
        if (k.type == type) return &k;
    return nullptr;
}

// The number test comes first because get<double> throws on a string, list or object.
bool Finite(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Takes only numbers written as integers, so 3.0 is refused. The output is left as it was on
// failure.
bool WholeInRange(const Json& v, long long lo, long long hi, long long& out) {
    if (!v.is_number_integer()) return false;
    const long long n = v.get<long long>();
    if (n < lo || n > hi) return false;
    out = n;
    return true;
}

}  // namespace

// Worked out once per run and then reused, so data files changed while the game runs do not alter
// the version.
std::string BattleRecord::GameVersion() {
    // The battle's numbers live in its data files; a record made with other numbers would not
    // replay the same, so their contents are part of the version.
    static const std::string version = [] {
        std::string all;
        for (const std::string& file : Engine::Assets::ListTree("SO")) {
            // The name is hashed along with the contents, so renaming a file also changes the
            // version, and a file that cannot be read still counts by its name. The result depends
            // on the order ListTree gives.
            all += file;
            all += '\n';
            if (auto text = Engine::Assets::ReadText(file)) all += *text;
        }
        return fmt::format("{}+data.{:016x}", BF_GAME_VERSION, BattleDigest::Hash(all));
    }();
    return version;
}

std::string BattleRecord::DefaultPath() {
    std::string dir = Engine::Backend::PreferenceDirectory();
    // An empty path is passed on as empty; BattleRecorder takes that as having no file and neither
    // saves nor offers a battle.
    if (dir.empty()) return {};
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir + FileName;
}

// The JSON library writes doubles with enough digits to read back the same value, which an exact
// replay needs. Floats are widened to double without loss and narrow back to the same float.
std::string BattleRecord::Serialize() const {
    Json root = Json::object();
    root["record"] = FormatVersion;
    root["game"] = game;
    root["seed"] = seed;
    root["clock"] = {clockNow, clockRealNow};
    root["screen"] = {screen.x, screen.y};
    root["touch"] = touch;
    root["touchEmulation"] = touchEmulation;
    root["uiScale"] = uiScale;
    root["frames"] = Frames();
    // Runs of equal frame times as [time, count]: a fixed step is one pair however long it ran.
    Json times = Json::array();
    // Frame times 0.016, 0.016, 0.02 become [0.016, 2] and [0.02, 1]. Times are compared exactly,
    // so even a tiny difference starts a new run and nothing is rounded.
    for (size_t i = 0; i < frameTimes.size();) {
        size_t j = i;
        while (j < frameTimes.size() && frameTimes[j] == frameTimes[i]) ++j;
        times.push_back({frameTimes[i], j - i});
        i = j;
    }
    root["frameTimes"] = std::move(times);
    Json in = Json::array();
    for (const Input& e : input) {
        const EventKind* k = KindOf(e.event.type);
        // An event type without a row in kEvents has no name to be written under, so it is left
        // out and will not be replayed.
        if (!k) continue;
        // The values follow in the fixed order id, x, y, amount, which Parse relies on. A touch
        // down with id 0 at (100, 200) in frame 12 becomes [12, "touch down", 0, 100.0, 200.0].
        Json entry = {e.frame, k->name};
        if (k->id) entry.push_back(e.event.id);
        if (k->pos) {
            entry.push_back(e.event.pos.x);
            entry.push_back(e.event.pos.y);
        }
        if (k->amount) entry.push_back(e.event.amount);
        in.push_back(std::move(entry));
    }
    root["input"] = std::move(in);
    Json sizes = Json::array();
    for (const Screen& s : screens) sizes.push_back({s.frame, s.size.x, s.size.y});
    root["screens"] = std::move(sizes);
    root["digest"] = digest;
    return root.dump() + "\n";
}

// Clears out first and fills it as the checks pass, so after a failure it may hold part of a
// record; only a true result makes it usable.
bool BattleRecord::Parse(const std::string& text, const std::string& fileName, BattleRecord& out, std::string& error) {
    out = BattleRecord{};
    auto fail = [&](const std::string& problem) {
        error = fmt::format("{}: {}", fileName, problem);
        return false;
    };
    // The last argument turns exceptions off: broken text comes back as a discarded value instead
    // of a throw.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return fail("not a complete JSON file (cut short or corrupted)");
    if (!root.is_object()) return fail("not a battle record (the file must hold one JSON object)");
    // Returns null for a missing field, so each caller tests the pointer before the type. The
    // pointers lead into root and stay valid because root is not changed below.
    auto field = [&](const char* name) -> const Json* {
        auto it = root.find(name);
        return it == root.end() ? nullptr : &*it;
    };
    long long n = 0;
    const Json* format = field("record");
    // The wide range lets a record of another format reach the next check, which names its number,
    // instead of being reported as missing the field.
    if (!format || !WholeInRange(*format, 0, 1000000, n)) return fail("field \"record\" (the format's version) is missing");
    if (n != FormatVersion)
        return fail(fmt::format("record format {} is not the format {} this game reads", n, FormatVersion));
    const Json* game = field("game");
    if (!game || !game->is_string()) return fail("field \"game\" (the version that wrote it) is missing");
    out.game = game->get<std::string>();
    // Checked ahead of the remaining fields, so a record from another version is refused for that
    // reason and not for some detail that differs.
    if (out.game != GameVersion())
        return fail(fmt::format("written by game version {}, this is {}", out.game, GameVersion()));

    const Json* seed = field("seed");
    if (!seed || !WholeInRange(*seed, INT32_MIN, INT32_MAX, n)) return fail("field \"seed\" must be a 32-bit whole number");
    out.seed = int32_t(n);
    const Json* clock = field("clock");
    // List and length are tested before the elements are indexed, because indexing a const list
    // past its end is undefined.
    if (!clock || !clock->is_array() || clock->size() != 2 || !Finite((*clock)[0]) || !Finite((*clock)[1]) ||
        (*clock)[0].get<double>() < 0 || (*clock)[1].get<double>() < 0)
        return fail("field \"clock\" must be [game time, real time], two numbers of seconds, 0 or more");
    out.clockNow = (*clock)[0].get<double>();
    out.clockRealNow = (*clock)[1].get<double>();
    // Shared by the starting screen and the later size changes. Each side must be from 1 to 65536,
    // and the target is written only when both pass.
    auto size = [&](const Json& w, const Json& h, Engine::Vec2& to) {
        if (!Finite(w) || !Finite(h) || w.get<double>() < 1 || h.get<double>() < 1 || w.get<double>() > 65536 ||
            h.get<double>() > 65536)
            return false;
        to = {float(w.get<double>()), float(h.get<double>())};
        return true;
    };
    const Json* screen = field("screen");
    if (!screen || !screen->is_array() || screen->size() != 2 || !size((*screen)[0], (*screen)[1], out.screen))
        return fail("field \"screen\" must be [width, height] in pixels");
    const Json* touch = field("touch");
    const Json* emulation = field("touchEmulation");
    if (!touch || !touch->is_boolean()) return fail("field \"touch\" must be true or false");
    if (!emulation || !emulation->is_boolean()) return fail("field \"touchEmulation\" must be true or false");
    out.touch = touch->get<bool>();
    out.touchEmulation = emulation->get<bool>();
    const Json* scale = field("uiScale");
    if (!scale || !Finite(*scale) || scale->get<double>() <= 0 || scale->get<double>() > 100)
        return fail("field \"uiScale\" must be a number above 0");
    out.uiScale = scale->get<float>();

    const Json* frames = field("frames");
    if (!frames || !WholeInRange(*frames, 0, MaxFrames, n))
        return fail(fmt::format("field \"frames\" must be a whole number from 0 to {}", MaxFrames));
    // Kept apart because n is overwritten by later checks, while this count bounds the frame
    // numbers of everything that follows.
    const long long frameCount = n;
    const Json* times = field("frameTimes");
    if (!times || !times->is_array()) return fail("field \"frameTimes\" must be a list of [time, count]");
    for (size_t i = 0; i < times->size(); ++i) {
        const Json& run = (*times)[i];
        long long count = 0;
        // With 0 frames the count would have to lie between 1 and 0, so no entry passes and the
        // list must be empty.
        if (!run.is_array() || run.size() != 2 || !Finite(run[0]) || run[0].get<double>() < 0 ||
            run[0].get<double>() > MaxFrameTime || !WholeInRange(run[1], 1, frameCount, count))
            return fail(fmt::format("frameTimes entry {} must be [seconds from 0 to {}, a count of frames]", i, MaxFrameTime));
        // Tested before the run is expanded, so small text cannot grow into a huge list. With 5
        // frames declared, runs of 3 and 3 stop at the second, since 6 is more than 5.
        if (out.frameTimes.size() + size_t(count) > size_t(frameCount))
            return fail(fmt::format("frameTimes hold more than the {} frames of field \"frames\"", frameCount));
        out.frameTimes.insert(out.frameTimes.end(), size_t(count), run[0].get<double>());
    }
    if (out.frameTimes.size() != size_t(frameCount))
        return fail(fmt::format("frameTimes hold {} frames, field \"frames\" says {} (cut short?)", out.frameTimes.size(),
                                frameCount));

    const Json* input = field("input");
    if (!input || !input->is_array()) return fail("field \"input\" must be a list of input entries");
    // Frames count from 1, and equal numbers are allowed because one frame can take in several
    // events. Order matters: the replay walks the list once with a single index and would feed an
    // earlier frame's event too late.
    int previous = 1;
    for (size_t i = 0; i < input->size(); ++i) {
        const Json& e = (*input)[i];
        auto bad = [&](const std::string& problem) { return fail(fmt::format("input entry {}: {}", i, problem)); };
        if (!e.is_array() || e.size() < 2 || !e[1].is_string()) return bad("must be [frame, kind, values...]");
        if (!WholeInRange(e[0], 1, frameCount, n))
            return bad(fmt::format("frame must be a whole number from 1 to {}", frameCount));
        if (int(n) < previous) return bad("frames must not go back");
        previous = int(n);
        const std::string kind = e[1].get<std::string>();
        const auto k = std::find_if(kEvents.begin(), kEvents.end(), [&](const EventKind& x) { return kind == x.name; });
        if (k == kEvents.end()) return bad(fmt::format("unknown kind \"{}\"", kind));
        // "touch move" gives 1 + 2 + 0 = 3 values, so the entry must have 5 elements; "wheel"
        // gives 1, so 3. With the exact size known, the reads through at below stay within the
        // entry.
        const size_t values = size_t(k->id) + (k->pos ? 2 : 0) + size_t(k->amount);
        if (e.size() != 2 + values) return bad(fmt::format("\"{}\" takes {} values", kind, values));
        Input in;
        in.frame = previous;
        in.event.type = k->type;
        size_t at = 2;
        if (k->id) {
            long long id = 0;
            const bool button = k->type == Type::MouseDown || k->type == Type::MouseUp;
            const bool key = k->type == Type::KeyDown || k->type == Type::KeyUp;
            // The limit depends on the kind: 0 to 2 for mouse buttons, the Key values below Count
            // for keys, and 0 to 1000 for touches. HandOver likewise releases just buttons 0 to 2.
            const long long hi = button ? 2 : key ? int(Engine::Key::Count) - 1 : 1000;
            if (!WholeInRange(e[at], 0, hi, id)) return bad(fmt::format("id must be a whole number from 0 to {}", hi));
            in.event.id = int(id);
            ++at;
        }
        if (k->pos) {
            // Only the magnitude is limited, so negative positions, such as a pointer dragged past
            // the window's edge, are accepted.
            if (!Finite(e[at]) || !Finite(e[at + 1]) || std::abs(e[at].get<double>()) > 1e6 ||
                std::abs(e[at + 1].get<double>()) > 1e6)
                return bad("position must be two numbers of pixels");
            in.event.pos = {e[at].get<float>(), e[at + 1].get<float>()};
            at += 2;
        }
        if (k->amount) {
            if (!Finite(e[at]) || std::abs(e[at].get<double>()) > 1e6) return bad("amount must be a number");
            in.event.amount = e[at].get<float>();
        }
        out.input.push_back(in);
    }
    const Json* screens = field("screens");
    if (!screens || !screens->is_array()) return fail("field \"screens\" must be a list of [frame, width, height]");
    for (size_t i = 0; i < screens->size(); ++i) {
        const Json& s = (*screens)[i];
        Screen sc;
        if (!s.is_array() || s.size() != 3 || !WholeInRange(s[0], 1, frameCount, n) || !size(s[1], s[2], sc.size))
            return fail(fmt::format("screens entry {} must be [frame from 1 to {}, width, height]", i, frameCount));
        sc.frame = int(n);
        // Equal frames pass here too; the replay then keeps the last size given for that frame.
        if (!out.screens.empty() && sc.frame < out.screens.back().frame)
            return fail(fmt::format("screens entry {}: frames must not go back", i));
        out.screens.push_back(sc);
    }
    const Json* digest = field("digest");
    if (!digest || !digest->is_string() || digest->get<std::string>().size() != 16 ||
        digest->get<std::string>().find_first_not_of("0123456789abcdef") != std::string::npos)
        return fail("field \"digest\" must be 16 hex digits");
    out.digest = digest->get<std::string>();
    // A field added to Serialize must be listed here as well, or the game would refuse the records
    // it writes itself.
    for (auto it = root.begin(); it != root.end(); ++it) {
        static constexpr std::array<std::string_view, 13> known{"record", "game",   "seed",       "clock",     "screen",
                                                                "touch",  "touchEmulation", "uiScale", "frames",
                                                                "frameTimes", "input", "screens", "digest"};
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            return fail(fmt::format("unknown field \"{}\"", it.key()));
    }
    return true;
}

// The error is cleared first because BattleRecorder::Offer reads an empty one as "nothing to
// continue", and moves the file aside when it holds a message.
bool BattleRecord::Load(const std::string& path, BattleRecord& out, std::string& error) {
    error.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    // Checked before reading, since the whole file is then held in memory. When the size cannot be
    // determined, reading goes on and Parse decides.
    if (!ec && bytes > MaxFileBytes) {
        error = fmt::format("{}: {} bytes, more than a battle record can hold", path, bytes);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, out, error);
}

// Sets error only on failure, so the caller passes in an empty string. It is reported through the
// parameter and not logged here, as periodic saves run this on a worker thread and have the
// message logged later.
bool BattleRecord::Save(const std::string& path, std::string& error) const {
    namespace fs = std::filesystem;
    const std::string text = Serialize();
    // In the same folder as the target, so the rename stays within one file system and can replace
    // the old record in one step.
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A failure here is not reported by itself; opening the temporary file then fails and gives
    // the reason.
    if (!parent.empty()) fs::create_directories(parent, ec);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        error = fmt::format("{}: cannot be written: {}", tmp, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    bool ok = true;
    // One write may take only part of the text, so the loop goes on from what is done. An
    // interrupted call is simply repeated; any other error, or no progress at all, ends the
    // attempt.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    // On the disk before the rename: otherwise a power cut may leave the new name on empty data.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Kept before close, which may overwrite errno, so the message can name why the write or flush
    // failed.
    const int writeErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        error = fmt::format("{}: writing failed: {}", tmp, std::strerror(writeErrno));
        // Only the unfinished copy is removed; the previous record is still in place under its own
        // name.
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        error = fmt::format("{}: cannot replace it: {}", path, ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    // The rename itself lives in the folder.
    if (!parent.empty()) {
        // Flushing the folder makes the new name last through a power cut. Its result is ignored
        // because the complete record is already in place by then.
        const int dir = ::open(parent.c_str(), O_RDONLY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    Engine::Prefs::PersistFolder();
    return true;
}

}  // namespace Manager
