// Skeleton playback rules on a tiny two-bone fixture: loading and its errors, interpolation, cycle
// ends, queues, crossfades, fades, events, mirroring, anchors and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "render/OutlineHighlight.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "skeleton/AnimationState.h"
#include "skeleton/BoneAnchor.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawable.h"
#include "skeleton/SkeletonImage.h"
#include "time/Time.h"
#include "ui/Canvas.h"
#include "ui/Rectangle.h"

using namespace Engine;

namespace {

// root -> arm (1 unit up). "idle" turns the arm 0 -> 90 degrees over 1 s; "walk" keys it at -90;
// "attack" moves it and sends "attack" halfway; "jab" is a short one-shot; "wave" lives on track 1
// and sends "wave". Mix idle -> walk is 0.5 s, everything else is instant.
const char* kFixture = R"({
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "y": 1}
  ],
  "parts": [
    {"name": "body", "bone": "root", "sprite": "tsk_block"},
    {"name": "hand", "bone": "arm", "sprite": "tsk_block", "x": 0.5}
  ],
  "mix": {"default": 0, "pairs": [{"from": "idle", "to": "walk", "duration": 0.5}]},
  "animations": {
    "idle": {
      "bones": {"arm": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}},
      "events": [{"name": "tick", "time": 0}, {"name": "half", "time": 0.5}]
    },
    "walk": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "value": -90}]}}},
    "attack": {
      "bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 2, "y": 0}]}},
      "events": [{"name": "attack", "time": 0.25, "int": 7, "float": 1.5, "string": "hit"}]
    },
    "jab": {"duration": 0.2, "bones": {"arm": {"rotate": [{"time": 0, "value": 10}]}}},
    "wave": {"duration": 0.4, "events": [{"name": "wave", "time": 0.1}]},
    "curves": {
      "bones": {"arm": {
        "rotate": [{"time": 0, "value": 0, "curve": "stepped"}, {"time": 1, "value": 100}],
        "scale": [{"time": 0, "x": 1, "y": 1, "curve": [0.5, 0, 1, 0.5]}, {"time": 1, "x": 3, "y": 3}]
      }},
      "parts": {
        "body": {"color": [{"time": 0, "color": "#ffffffff"}, {"time": 1, "color": "#00000000"}]},
        "hand": {"sprite": [{"time": 0, "name": "tsk_block"}, {"time": 0.5, "name": ""}]}
      }
    }
  }
})";

// Each call parses a new data object, so no test shares one with another. The mirrored variant is
// made by inserting a member at index 1, just inside the opening brace. The trailing comma in the
// inserted text keeps the JSON valid, because "bones" follows it.
std::shared_ptr<const SkeletonData> Fixture(bool mirrored = false) {
    std::string text = kFixture;
    if (mirrored) text.insert(1, R"("mirroredAtSetup": true,)");
    return SkeletonData::Parse(text, "fixture.json");
}

// The parts of the fixture name this sprite, so a test that draws or measures bounds must register
// it before its first frame. The pixels are opaque white, which leaves tinting to the skeleton's
// colour.
void AddBlockSprite() {
    // 40x40 px at 200 px per unit: a 0.2-unit square around its pivot.
    std::vector<uint8_t> px(40 * 40 * 4, 255);
    Sprites::Add("tsk_block", 40, 40, px.data());
}

// Drives the animation state directly, with no nodes, frames or clock, so a test decides every
// time step itself. The members initialise in declaration order: data must stay above state, which
// is built from it.
struct StateFixture {
    std::shared_ptr<const SkeletonData> data = Fixture();
    std::shared_ptr<AnimationState> state = std::make_shared<AnimationState>(data);
    SkeletonPose pose;
    StateFixture() { pose.SetData(data); }
    // Advances in `times` separate updates but poses only once, after the last one. The split
    // matters: 35 steps of 0.1 s cross cycle ends one at a time, where a single 3.5 s step would
    // cross them all in one update.
    void Step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) state->Update(dt);
        state->Apply(pose);
    }
    // Index 1 is "arm", the second bone in the fixture; bones keep their file order.
    float ArmRotation() const { return pose.bones[1].rotation; }
};

}  // namespace

// ---- data -------------------------------------------------------------------------------------------

TEST(SkeletonData, ReadsBonesPartsAnimationsAndMixes) {
    auto d = Fixture();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->bones.size(), 2u);
    // Parents are stored as indices into the bone list, so 0 means "root".
    EXPECT_EQ(d->bones[1].parent, 0);
    EXPECT_FLOAT_EQ(d->bones[1].position.y, 1);
    ASSERT_EQ(d->parts.size(), 2u);
    EXPECT_EQ(d->parts[1].bone, 1);
    const Animation* idle = d->FindAnimation("idle");
    ASSERT_TRUE(idle);
    EXPECT_FLOAT_EQ(idle->duration, 1);  // the last key
    EXPECT_FLOAT_EQ(d->FindAnimation("walk")->duration, 1);  // authored
    EXPECT_FLOAT_EQ(d->Mix("idle", "walk"), 0.5f);
    // A mix pair has a direction. Only idle to walk is listed, so the reverse falls back to the
    // default of 0 and switches at once.
    EXPECT_FLOAT_EQ(d->Mix("walk", "idle"), 0);
    const Animation* attack = d->FindAnimation("attack");
    ASSERT_EQ(attack->events.size(), 1u);
    EXPECT_EQ(attack->events[0].payload.intValue, 7);
    EXPECT_FLOAT_EQ(attack->events[0].payload.floatValue, 1.5f);
    EXPECT_EQ(attack->events[0].payload.stringValue, "hit");
}

// A bad field costs only itself: parsing still returns data that can be posed, and the log names
// the file and the path of the field. Each case breaks one field.
TEST(SkeletonData, BrokenFieldsAreLoggedWithFileAndFieldAndSkipped) {
    struct Case { const char* json; const char* field; };
    const Case cases[] = {
        {R"({"bones":[{"name":"root"}],"parts":[{"name":"p","bone":"nope"}]})", "parts[0].bone"},
        {R"({"bones":[{"name":"root"},{"name":"a","parent":"ghost"}]})", "bones[1].parent"},
        {R"({"bones":[{"name":"root"}],"animations":{"x":{"bones":{"ghost":{"rotate":[]}}}}})", "animations.x.bones.ghost"},
        {R"({"bones":[{"name":"root"}],"animations":{"x":{"bones":{"root":{"rotate":[{"time":-1}]}}}}})", "animations.x.bones.root.rotate[0].time"},
        {R"({"bones":[{"name":"root"}],"animations":{"x":{"bones":{"root":{"rotate":[{"time":0,"curve":"wobbly"}]}}}}})", "rotate[0].curve"},
        {R"({"bones":[{"name":"root"}],"animations":{"x":{"bones":{"root":{"rotate":[{"time":0,"curve":[1,2]}]}}}}})", "rotate[0].curve"},
        {R"({"bones":[{"name":"root"}],"parts":[{"name":"p","bone":"root","color":"red"}]})", "parts[0].color"},
        {R"({"bones":[{"name":"root"}],"mix":{"default":-2}})", "mix.default"},
        {R"({"bones":[{"name":"root"}],"animations":{"x":{"events":[{"time":0.1}]}}})", "events[0].name"},
        {R"({"bones":[]})", "bones"},
    };
    for (const Case& c : cases) {
        // Scoped to the loop body, so each case starts with an empty log and its first line is its
        // own.
        LogCapture log;
        auto d = SkeletonData::Parse(c.json, "broken.json");
        ASSERT_TRUE(d) << c.json;
        // This has to be an ASSERT: the next line takes front() of the captured lines, which is
        // undefined on an empty log.
        ASSERT_GE(log.Count(LogLevel::Error), 1) << c.json;
        const std::string& line = log.Lines().front().second;
        EXPECT_NE(line.find("broken.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << "expected field " << c.field << " in: " << line;
        EXPECT_GE(d->bones.size(), 1u);  // always a root to pose
    }
    // Text that is not JSON at all is the other kind of failure. There is nothing to salvage, so
    // the result is null, and the log still names the file.
    LogCapture log;
    EXPECT_FALSE(SkeletonData::Parse("{not json", "garbage.json"));
    EXPECT_TRUE(log.Contains("garbage.json"));
}

TEST(SkeletonCurves, LinearSteppedAndBezierKeys) {
    StateFixture f;
    // Played once, not looped, so that the sample at 1.0 s reads the final keys instead of
    // wrapping to the first ones.
    f.state->Play(0, "curves", false);
    struct Sample { float t; float rotation; float scaleMin, scaleMax; float bodyAlpha; bool handDrawn; };
    // Stepped rotation holds 0 until the key at 1 s; the Bezier scale eases in (below linear
    // at the midpoint: linear would give 2); the colour is linear; the sprite swaps at 0.5.
    const Sample samples[] = {
        {0.25f, 0, 1.0f, 1.3f, 0.75f, true},
        {0.5f, 0, 1.2f, 1.9f, 0.5f, false},
        {1.0f, 100, 3.0f, 3.0f, 0.0f, false},
    };
    float t = 0;
    for (const Sample& s : samples) {
        // Samples hold absolute times while Step takes a difference, so the steps are 0.25, 0.25
        // and 0.5 s.
        f.Step(s.t - t);
        t = s.t;
        EXPECT_NEAR(f.ArmRotation(), s.rotation, 1e-3) << "t=" << s.t;
        // A range is enough to tell easing from linear. At 0.5 s the curve [0.5, 0, 1, 0.5] gives
        // about 0.16, so the scale is 1 + 2 * 0.16 = 1.32, inside 1.2 to 1.9 and clear of the
        // linear 2.
        EXPECT_GE(f.pose.bones[1].scale.x, s.scaleMin - 1e-3) << "t=" << s.t;
        EXPECT_LE(f.pose.bones[1].scale.x, s.scaleMax + 1e-3) << "t=" << s.t;
        EXPECT_NEAR(f.pose.partColors[0].a, s.bodyAlpha, 1e-3) << "t=" << s.t;
        // An empty sprite name is how a key hides a part; index 1 is "hand".
        EXPECT_EQ(!f.pose.partSprites[1]->empty(), s.handDrawn) << "t=" << s.t;
    }
    // Both control points lie on the diagonal, so x equals y all along the curve and the output
    // must equal the input.
    EXPECT_NEAR((KeyCurve{CurveType::Bezier, 0.25f, 0.25f, 0.75f, 0.75f}.Apply(0.3f)), 0.3f, 1e-3);
}

// Apply has to find the curve parameter for a given x before it can read y. The test compares that
// solver with a brute-force search, on shapes where the slope of x is zero or nearly so at some
// point, and where y goes past 1.
TEST(SkeletonCurves, BezierMatchesADenseReferenceIncludingFlatAndOvershootingCurves) {
    const KeyCurve curves[] = {
        {CurveType::Bezier, 0.42f, 0, 0.58f, 1},   // ease in-out
        {CurveType::Bezier, 0.3f, 0, 0.3f, 1.4f},  // overshoot
        {CurveType::Bezier, 0.95f, 0, 1, 0.05f},   // flat start: Newton's slope vanishes
        {CurveType::Bezier, 0, 1, 0, 1},           // all at once
    };
    // One coordinate of a cubic Bezier whose ends are fixed at 0 and 1. The term for the first end
    // is multiplied by 0 and so is left out.
    auto axis = [](float s, float p1, float p2) { const float u = 1 - s; return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s; };
    for (const KeyCurve& c : curves)
        for (int i = 0; i <= 20; ++i) {
            // i runs from 0 to 20 inclusive, so both ends of the curve are checked as well as the
            // inside.
            const float t = float(i) / 20;
            // Reference: the parameter whose x is nearest t, from 20000 samples.
            float best = 0, bestErr = 2;
            // The starting error of 2 is larger than any possible one, since x and t both stay
            // within 0 to 1, so the first sample is always accepted.
            for (int k = 0; k <= 20000; ++k) {
                const float s = float(k) / 20000;
                const float err = std::abs(axis(s, c.cx1, c.cx2) - t);
                if (err < bestErr) { bestErr = err; best = s; }
            }
            // The search matched on x; the comparison is on y at that parameter. The tolerance
            // leaves room for the error of both methods.
            EXPECT_NEAR(c.Apply(t), axis(best, c.cy1, c.cy2), 2e-3) << c.cx1 << "," << c.cy1 << "," << c.cx2 << "," << c.cy2 << " t=" << t;
        }
}

// ---- tracks, cycles and queues -----------------------------------------------------------------------

TEST(SkeletonTracks, CycleEndFiresOnEveryLoopAndOnceForAOneShot) {
    StateFixture f;
    int loops = 0, shots = 0;
    f.state->Play(0, "idle", true).OnCycle([&] { ++loops; });
    f.state->Play(1, "jab", false).OnCycle([&] { ++shots; });
    // The idle lasts 1 s, so 3.5 s crosses its end at 1, 2 and 3. The jab ends once at 0.2 s and
    // then stays on its track without ending again.
    f.Step(0.1f, 35);  // 3.5 s
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(shots, 1);
    // A finished one-shot holds its last pose until it is replaced.
    EXPECT_NEAR(f.ArmRotation(), 10, 1e-3);
}

// A cycle callback means that the animation really reached its end. Taking an entry off its track
// by any of these routes must not look like an end, or game code waiting for one would run early.
TEST(SkeletonTracks, CycleEndNeverFiresForReplacedClearedFadedOrDroppedEntries) {
    // The actions are lambdas that capture nothing, so they convert to plain function pointers and
    // fit in a table.
    struct Case { const char* what; void (*act)(AnimationState&); };
    const Case cases[] = {
        {"replaced by Play", [](AnimationState& s) { s.Play(0, "walk", true); }},
        {"cleared by StopAll", [](AnimationState& s) { s.StopAll(); }},
        {"faded out", [](AnimationState& s) { s.FadeOutTrack(0, 0.3f); }},
        {"faded out at once", [](AnimationState& s) { s.FadeOutTrack(0, 0); }},
    };
    for (const Case& c : cases) {
        StateFixture f;
        int cycles = 0, queuedCycles = 0;
        AnimHandle h = f.state->Play(0, "idle", true).OnCycle([&] { ++cycles; });
        // Queued before the interruption, so every route is also checked for dropping what was
        // waiting behind the current entry.
        f.state->Queue(0, "jab", false).OnCycle([&] { ++queuedCycles; });
        f.Step(0.1f, 5);
        c.act(*f.state);
        // The handle empties as soon as the action returns, even in the 0.3 s fade, where the
        // animation has yet to fade away.
        EXPECT_FALSE(h) << c.what << ": the handle must read as empty";
        // 3 s more would be enough for the idle to loop several times, or for the queued jab to
        // start and finish, had either survived.
        f.Step(0.1f, 30);
        EXPECT_EQ(cycles, 0) << c.what;
        EXPECT_EQ(queuedCycles, 0) << c.what << ": the queued entry was dropped";
    }
}

TEST(SkeletonTracks, QueuedEntryFollowsAOneShotAtItsEndAndALoopAtItsCycleEnd) {
    {
        StateFixture f;
        f.state->Play(0, "jab", false);
        AnimHandle next = f.state->Queue(0, "idle", true);
        f.Step(0.1f, 1);
        EXPECT_EQ(f.state->Current(0)->animation->name, "jab");
        f.Step(0.1f, 1);  // 0.2 s: the jab ends
        EXPECT_EQ(f.state->Current(0)->animation->name, "idle");
        EXPECT_TRUE(next);
    }
    {
        StateFixture f;
        int idleCycles = 0;
        f.state->Play(0, "idle", true).OnCycle([&] { ++idleCycles; });
        // 0.25 is exact in binary, so four steps add up to exactly 1.0 and the cycle end falls on
        // a step, not just beside it.
        f.Step(0.25f, 1);
        f.state->Queue(0, "walk", true);
        f.Step(0.25f, 2);  // 0.75 s: still in the first cycle
        EXPECT_EQ(f.state->Current(0)->animation->name, "idle");
        f.Step(0.25f, 1);  // 1.0 s: the cycle ends, and with it the idle
        EXPECT_EQ(idleCycles, 1);
        EXPECT_EQ(f.state->Current(0)->animation->name, "walk");
    }
    {
        // A queued delay counts from the previous entry's start.
        StateFixture f;
        f.state->Play(0, "idle", true);
        // The delay replaces the wait for the cycle end: walk takes over at 0.3 s, though the
        // idle's cycle lasts 1 s.
        f.state->Queue(0, "walk", true, 0.3f);
        f.Step(0.1f, 2);
        EXPECT_EQ(f.state->Current(0)->animation->name, "idle");
        f.Step(0.1f, 1);
        EXPECT_EQ(f.state->Current(0)->animation->name, "walk");
    }
}

TEST(SkeletonTracks, LoopFlagOfAQueuedEntryCanBeSetThroughItsHandle) {
    StateFixture f;
    int cycles = 0;
    f.state->Play(0, "jab", false);
    AnimHandle h = f.state->Queue(0, "jab", false);
    // The callback belongs to the queued entry, so the end of the first jab is not counted. The
    // loop flag is changed before the entry has started.
    h.SetLoop(true).OnCycle([&] { ++cycles; });
    // A jab lasts 0.2 s, which is four steps of 0.05 s: 4 steps for the first one and 12 for the
    // three loops.
    f.Step(0.05f, 4 + 4 * 3);  // the first jab, then three loops of the queued one
    EXPECT_TRUE(h.Loop());
    EXPECT_EQ(cycles, 3);
    EXPECT_TRUE(h);  // still playing: it loops
}

TEST(SkeletonTracks, PlayFromACallbackAppliesAtOnceAndAdvancesFromTheNextStep) {
    StateFixture f;
    AnimHandle next;
    // The callback replaces the very entry whose end is being reported, so the state has to
    // tolerate its track changing in the middle of an update.
    f.state->Play(0, "jab", false).OnCycle([&] { next = f.state->Play(0, "walk", true); });
    f.Step(0.2f);  // the jab ends: the callback swaps in walk
    ASSERT_TRUE(next);
    EXPECT_EQ(f.state->Current(0)->animation->name, "walk");
    // The step that ended the jab must not advance the walk too, or this would read 0.2.
    EXPECT_FLOAT_EQ(next.Time(), 0);
    f.Step(0.1f);
    EXPECT_NEAR(next.Time(), 0.1f, 1e-5);
}

// A failed request has no effect beyond its warning: what is already playing goes on, and the
// caller gets an empty handle that can still be chained.
TEST(SkeletonTracks, MissingNameOrTrackWarnsAndGivesAnEmptyHandle) {
    StateFixture f;
    f.state->Play(0, "idle", true);
    LogCapture log;
    EXPECT_FALSE(f.state->Play(0, "no/such", true));
    EXPECT_FALSE(f.state->Queue(2, "no/such", true));
    EXPECT_FALSE(f.state->Play(4, "idle", true));
    EXPECT_FALSE(f.state->Play(-1, "idle", true));
    // One warning for each refused call: two for the unknown name and two for the track numbers 4
    // and -1, which are out of range.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);
    EXPECT_TRUE(log.Contains("no/such"));
    EXPECT_TRUE(log.Contains("fixture.json"));
    EXPECT_EQ(f.state->Current(0)->animation->name, "idle");  // the track was left alone
    AnimHandle empty;
    empty.SetLoop(true).OnCycle([] {});  // harmless
    EXPECT_FALSE(empty);
}

// ---- mixing and events -------------------------------------------------------------------------------

TEST(SkeletonMixing, CrossfadeIsLinearOverThePairMix) {
    // The outgoing entry keeps advancing while it mixes out. After 0.25 s of the mix the arm is at
    // (67.5 - 90) / 2 = -11.25 degrees; had the idle frozen at 45, it would be at -22.5.
    StateFixture f;
    f.state->Play(0, "idle", true);
    f.Step(0.5f);
    EXPECT_NEAR(f.ArmRotation(), 45, 1e-3);
    f.state->Play(0, "walk", true);  // mix 0.5 s
    f.Step(0.25f);
    // idle at 0.75 s is 67.5 degrees, walk is -90: halfway through the mix.
    EXPECT_NEAR(f.ArmRotation(), (67.5f - 90) / 2, 1e-2);
    // The mix is now complete, so the walk alone sets the pose and the link to the old entry has
    // to be released.
    f.Step(0.25f);
    EXPECT_NEAR(f.ArmRotation(), -90, 1e-3);
    EXPECT_FALSE(f.state->Current(0)->from);  // the old entry is gone
}

TEST(SkeletonMixing, HigherTrackOverridesWhatItKeysWeightedAndFadesOut) {
    StateFixture f;
    f.state->Play(0, "walk", true);
    // Looped so that the jab goes on keying the arm through the whole fade.
    f.state->Play(1, "jab", true);
    f.Step(0.1f);
    EXPECT_NEAR(f.ArmRotation(), 10, 1e-3);  // track 1 wins
    f.state->FadeOutTrack(1, 0.4f);
    // Half of the 0.4 s fade leaves track 1 at weight 0.5, so the arm is halfway between -90 and
    // 10, at -40 degrees.
    f.Step(0.2f);
    EXPECT_NEAR(f.ArmRotation(), Lerp(-90, 10, 0.5f), 1e-2);
    f.Step(0.2f);
    EXPECT_FALSE(f.state->Current(1));  // emptied
    EXPECT_NEAR(f.ArmRotation(), -90, 1e-3);
}

TEST(SkeletonEvents, EveryTrackInTrackOrderWithPayloadButNotFromEntriesMixingOut) {
    StateFixture f;
    std::vector<std::string> seen;
    EventPayload attack;
    f.state->Events().Add([&](const std::string& name, const EventPayload& p) {
        seen.push_back(name);
        if (name == "attack") attack = p;
    });
    // Track 1 is started first, and its event at 0.1 s is earlier than the one at 0.25 s on track
    // 0. Neither start order nor event time would therefore give the expected order; only track
    // order does.
    f.state->Play(1, "wave", true);
    f.state->Play(0, "attack", false);
    f.Step(0.3f);
    // One step covers attack's 0.25 on track 0 and wave's 0.1 on track 1: track order first.
    EXPECT_EQ(seen, (std::vector<std::string>{"attack", "wave"}));
    EXPECT_EQ(attack.intValue, 7);
    EXPECT_FLOAT_EQ(attack.floatValue, 1.5f);
    EXPECT_EQ(attack.stringValue, "hit");

    // idle mixing out into walk sends neither "half" nor "tick".
    StateFixture g;
    std::vector<std::string> fromIdle;
    g.state->Events().Add([&](const std::string& name, const EventPayload&) { fromIdle.push_back(name); });
    g.state->Play(0, "idle", true);
    g.Step(0.1f);
    ASSERT_EQ(fromIdle, (std::vector<std::string>{"tick"}));
    g.state->Play(0, "walk", true);  // 0.5 s mix: idle would reach "half" at 0.5 s
    // The idle is already at 0.1 s, so the fourth step takes it to 0.5 s, where "half" sits. The
    // mix is then only 0.4 s old, so the idle is still posing the arm and must stay silent all the
    // same.
    g.Step(0.1f, 5);
    EXPECT_EQ(fromIdle, (std::vector<std::string>{"tick"}));
}

TEST(SkeletonEvents, LoopingEntrySendsItsEventsEveryCycleIncludingTheStart) {
    StateFixture f;
    int ticks = 0, halves = 0;
    // Any name other than "tick" counts as a half, which is enough because the idle sends only
    // these two.
    f.state->Events().Add([&](const std::string& n, const EventPayload&) { (n == "tick" ? ticks : halves)++; });
    f.state->Play(0, "idle", true);
    // An event at time 0 belongs to the step that leaves the cycle start, not to the one that
    // arrives there. That keeps a step landing exactly on the end from sending the next cycle's
    // tick early or twice.
    f.Step(0.25f, 12);  // 3 s, landing exactly on each cycle end
    EXPECT_EQ(ticks, 3);   // 0, 1, 2 (the one at 3 s comes with the next step)
    EXPECT_EQ(halves, 3);
    f.Step(0.25f);
    EXPECT_EQ(ticks, 4);
}

// ---- the component in the frame --------------------------------------------------------------------

namespace {
// The node owns the component, so the returned pointer is good only while the node lives. Without
// a parent the node becomes a root of its own.
Skeleton* MakeSkeleton(const char* name, std::shared_ptr<const SkeletonData> data, Node* parent = nullptr) {
    Node* n = parent ? parent->CreateChild(name) : Node::CreateRoot(name);
    auto* s = n->Add<Skeleton>();
    n->Add<SkeletonDrawable>();
    s->SetData(std::move(data));
    return s;
}
}  // namespace

TEST(SkeletonComponent, WorldSkeletonsRunOnScaledTime) {
    TestApp app;
    AddBlockSprite();
    Skeleton* s = MakeSkeleton("s", Fixture());
    AnimHandle h = s->Play(0, "idle", true);
    app.RunFor(0.5);
    EXPECT_NEAR(h.Time(), 0.5f, 1e-3);
    Time::SetScale(0);
    app.Step();  // the scale applies from the next frame
    // Read after the extra step, since the frame in which the scale is set may still have moved
    // the animation.
    const float frozen = h.Time();
    app.RunFor(1);
    EXPECT_FLOAT_EQ(h.Time(), frozen);
    Time::SetScale(0.25f);
    app.Step();
    const float before = h.Time();
    // 60 frames are one real second, which at a scale of 0.25 advances the animation by 0.25 s.
    app.Run(60);
    EXPECT_NEAR(h.Time() - before, 0.25f, 1e-3);
}

// The authored direction and the runtime mirror combine like a sign product: either one alone
// flips the skeleton, and both together cancel out.
TEST(SkeletonComponent, MirrorFlipsOnTopOfTheAuthoredDirection) {
    TestApp app;
    AddBlockSprite();
    struct Case { bool authored, mirror; float sign; };
    const Case cases[] = {{false, false, 1}, {false, true, -1}, {true, false, -1}, {true, true, 1}};
    for (const Case& c : cases) {
        Skeleton* s = MakeSkeleton("m", Fixture(c.authored));
        // Placed away from the origin to show that the flip is about the skeleton's own position.
        // The mirrored arm ends at 10 - 2 = 8; a flip about the world origin would put it at -12.
        s->GetNode().SetPosition({10, 0, 0});
        s->SetMirror(c.mirror);
        s->Play(0, "attack", false);
        app.RunFor(0.5);  // the arm has moved 2 units along its own x
        EXPECT_NEAR(s->BoneWorldPosition("arm").x, 10 + 2 * c.sign, 1e-3) << c.authored << c.mirror;
        const Rect b = s->DrawnBounds();
        // The hand sits 0.5 further out along the bone; its 0.2 square spans +-0.1.
        const float handX = 10 + 2.5f * c.sign;
        // The outermost edge is the right one normally and the left one when flipped: 10 + 2.5 +
        // 0.1 = 12.6, or 10 - 2.5 - 0.1 = 7.4.
        EXPECT_NEAR(c.sign > 0 ? b.x + b.w : b.x, handX + 0.1f * c.sign, 1e-3);
        Destroy(&s->GetNode());
        app.Step();
    }
}

TEST(SkeletonComponent, AnchorFollowsItsBoneAndBoundsAreThisFramesPose) {
    TestApp app;
    AddBlockSprite();
    Node* character = Node::CreateRoot("character");
    Skeleton* s = MakeSkeleton("Skeleton", Fixture(), character);
    Node* head = character->CreateChild("HeadFollower");
    // A depth the bone does not have, so that the test can tell whether the anchor overwrites z.
    head->SetLocalPosition({0, 0, 3});
    auto* anchor = head->Add<BoneAnchor>();
    anchor->bone = "arm";  // no explicit skeleton: the one below the parent

    // A PostUpdate reader sees the pose of the same frame.
    struct Reader : Component {
        BF_COMPONENT(Reader)
    public:
        Handle<Skeleton> s;
        Handle<Node> head;
        float boundsRight = 0, headX = 0;
        // Stores what it sees during the frame. Checking only after Run returned would not show
        // whether the pose and the anchor were ready by PostUpdate.
        void PostUpdate() override { boundsRight = s->DrawnBounds().x + s->DrawnBounds().w; headX = head->Position().x; }
    };
    auto* r = character->Add<Reader>();
    r->s = Handle<Skeleton>(s);
    r->head = head->GetHandle();
    s->Play(0, "attack", false);
    // The arm moves 2 units in 0.5 s, or 4 units per second, which makes 1 unit after 15 frames.
    // Its y of 1 comes from the bone's setup position.
    app.Run(15);  // 0.25 s: the arm is 1 unit along
    EXPECT_NEAR(head->Position().x, 1, 1e-3);
    EXPECT_NEAR(head->Position().y, 1, 1e-3);
    EXPECT_FLOAT_EQ(head->Position().z, 3);  // z kept
    EXPECT_NEAR(r->headX, 1, 1e-3);
    // The arm at 1, the hand 0.5 further along the bone, and half of the 0.2-unit block.
    EXPECT_NEAR(r->boundsRight, 1 + 0.5f + 0.1f, 1e-3);

    // The skeleton's own node may move apart from the root; the anchor goes with the bone.
    s->GetNode().SetLocalPosition({4, 0, 0});
    app.Step();
    EXPECT_NEAR(head->Position().x, 4 + 1 + 4.0f / 60, 1e-3);  // one more frame at 4 units/s
}

TEST(SkeletonComponent, ResetPoseStopsEveryTrackAndShowsTheSetupPoseAtOnce) {
    TestApp app;
    AddBlockSprite();
    Skeleton* s = MakeSkeleton("r", Fixture());
    s->Play(0, "attack", false);
    // The two tracks disturb different channels, position on track 0 and rotation on track 1, so
    // the reset has to undo both.
    s->Play(1, "idle", true);
    app.RunFor(0.5);
    ASSERT_GT(s->BoneWorldPosition("arm").x, 1.5f);
    s->ResetPose();
    EXPECT_FALSE(s->State().Current(0));
    EXPECT_FALSE(s->State().Current(1));
    EXPECT_NEAR(s->BoneWorldPosition("arm").x, 0, 1e-4);  // same frame, no step needed
    EXPECT_NEAR(s->Pose().bones[1].rotation, 0, 1e-4);
    // Another frame shows that nothing left on a track moves the arm away again.
    app.Step();
    EXPECT_NEAR(s->BoneWorldPosition("arm").x, 0, 1e-4);
}

TEST(SkeletonComponent, DrawsAsOneItemTintedByItsColour) {
    TestApp app;
    AddBlockSprite();
    Skeleton* s = MakeSkeleton("drawn", Fixture());
    // Green and alpha are halved while red and blue stay at 1, so the vertex check can tell a real
    // tint from the default white.
    s->SetColor({1, 0.5f, 1, 0.5f});
    app.Step();
    const PassRecord& world = Render::LastFrame().Pass(RenderPass::World);
    int items = 0;
    for (const DrawItem& it : world.list.Items())
        if (it.node && it.node->Name() == "drawn") {
            ++items;
            EXPECT_EQ(it.vertexCount, 8u);  // two parts, one quad each
            EXPECT_FLOAT_EQ(world.list.WorldVertices()[it.firstVertex].color.g, 0.5f);
            EXPECT_FLOAT_EQ(world.list.WorldVertices()[it.firstVertex].color.a, 0.5f);
        }
    EXPECT_EQ(items, 1);
    // At zero alpha the skeleton must submit no draw item at all, not an invisible one.
    s->SetAlpha(0);
    app.Step();
    for (const DrawItem& it : Render::LastFrame().Pass(RenderPass::World).list.Items())
        EXPECT_FALSE(it.node && it.node->Name() == "drawn");
}

TEST(SkeletonComponent, SelectionOutlineGoesRoundTheWholeSkeletonAndComesOffAgain) {
    TestApp app;
    AddBlockSprite();
    Node* character = Node::CreateRoot("character");
    Skeleton* s = MakeSkeleton("Skeleton", Fixture(), character);
    auto* drawable = s->GetNode().Find<SkeletonDrawable>();
    // Taken before the outline goes on, as the material the drawable has to hold again at the end.
    const MaterialPtr own = drawable->MaterialCopy();
    // The outline sits on the character, while the drawable is on its child, so it has to reach
    // down the hierarchy.
    auto* outline = character->Add<OutlineHighlight>();
    outline->SetOn(true);
    app.Step();
    const PassRecord& world = Render::LastFrame().Pass(RenderPass::World);
    int copies = 0, bodies = 0;
    for (size_t i = 0; i < world.order.size(); ++i) {
        // Sorted follows the draw order, not the order of submission, and only that can show that
        // the outline lies behind the skeleton. Both items carry the same node, so the vertex
        // count tells them apart: 8 copies * 2 parts * 4 corners = 64 against 8.
        const DrawItem& it = world.Sorted(i);
        if (!it.node || it.node->Name() != "Skeleton") continue;
        // The outline copy (8 offset copies of both parts) is drawn just before the skeleton.
        if (it.vertexCount == 8 * 8) ++copies;
        else if (it.vertexCount == 8) { ++bodies; EXPECT_EQ(copies, 1); }
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(bodies, 1);
    outline->SetOn(false);
    EXPECT_EQ(drawable->GetMaterial(), own);  // its own material back
}

TEST(SkeletonComponent, CloneGetsFreshTracksAndPlaysItsStartAnimation) {
    TestApp app;
    AddBlockSprite();
    Node* tmpl = Node::CreateTemplateRoot("tmpl");
    auto* s = tmpl->Add<Skeleton>();
    s->SetData(Fixture());
    s->startAnimation = "idle";
    Handle<Node> a = Clone(*tmpl, nullptr, "a");
    // The first clone gets a head start of 0.5 s. If the clones shared their tracks, both would
    // report the same time.
    app.RunFor(0.5);
    Handle<Node> b = Clone(*tmpl, nullptr, "b");
    app.Step();
    const TrackEntry* ea = a->Find<Skeleton>()->State().Current(0);
    const TrackEntry* eb = b->Find<Skeleton>()->State().Current(0);
    ASSERT_TRUE(ea && eb);
    EXPECT_NE(ea, eb);
    // The gap should be about 0.5 s; asking for 0.4 leaves room for a frame or so of difference in
    // when each clone starts.
    EXPECT_GT(ea->time, eb->time + 0.4f);
    EXPECT_FALSE(tmpl->Find<Skeleton>()->State().Current(0));  // the template never plays
}

TEST(SkeletonImage, PlaysOnRealTimeDuringThePauseAndFitsItsRectangle) {
    TestApp app;
    AddBlockSprite();
    Node* canvasNode = Node::CreateRoot("canvas");
    canvasNode->Add<Ui::Canvas>();
    Node* n = canvasNode->CreateChild("portrait");
    auto* rect = n->Add<Ui::Rectangle>();
    rect->SetSize({100, 200});
    auto* img = n->Add<Ui::SkeletonImage>();
    img->SetData(Fixture());
    img->SetStartAnimation("idle");
    // Builds the mesh at once, so the fit can be checked before any frame has run.
    img->Rebuild();
    // Fitted on the start pose: uniformly scaled to touch the rectangle's tighter side, centred.
    const Ui::VertexStream& mesh = img->Mesh();
    // The interface mesh has no index sharing: each quad is two triangles of three vertices, so
    // two parts give 12 where the world drawing uses 8.
    ASSERT_EQ(mesh.size(), 12u);  // two quads as triangles
    float maxX = 0, maxY = 0;
    for (const Ui::Vertex& v : mesh) {
        maxX = std::max(maxX, std::abs(v.position.x));
        maxY = std::max(maxY, std::abs(v.position.y));
    }
    EXPECT_LE(maxX, 50.01f);
    EXPECT_LE(maxY, 100.01f);
    // Touching at least one side shows that the scale is as large as it can be. The start pose is
    // 0.7 units wide and 1.2 high, so in a 100 by 200 rectangle the width is the limit: 100 / 0.7
    // is less than 200 / 1.2.
    EXPECT_TRUE(std::abs(maxX - 50) < 0.01f || std::abs(maxY - 100) < 0.01f) << maxX << " " << maxY;

    // A scale of 0 freezes skeletons in the world, so any progress from here on has to come from
    // real time.
    Time::SetScale(0);
    app.RunFor(0.5);
    const TrackEntry* e = img->State().Current(0);
    ASSERT_TRUE(e);
    // The tolerance is slightly more than one frame at 60 per second. The 2 degrees allowed below
    // match it, since the arm turns 90 degrees per second.
    EXPECT_NEAR(e->time, 0.5f, 0.02f);
    EXPECT_NEAR(img->Pose().bones[1].rotation, 45, 2);
    // SetData + Rebuild starts over from the new data.
    img->SetStartAnimation("walk");
    // Changing the start animation has to replace the idle that is already playing, and the
    // rebuild does so without waiting for a frame.
    img->Rebuild();
    EXPECT_EQ(img->State().Current(0)->animation->name, "walk");
}
