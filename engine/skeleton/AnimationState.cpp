/*
 * Turns named animations into timed callbacks and a blended pose. Play and Queue build entries
 * that point at animations in the skeleton data, and Start makes one current, keeping the replaced
 * entry as its `from` when there is a mix time. Update moves the clocks and sends events and cycle
 * ends through Fire; Apply only reads those clocks and weights, so a pose shows the state of the
 * last Update. Callbacks may free the running entry, so ids are compared before it is touched
 * again.
 */
#include "skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "core/Core.h"
#include "core/ErrorBoundary.h"
#include "log/Log.h"

namespace Engine {

namespace {

// Guards against authored loops so short that one frame would cover thousands of cycles.
constexpr int kMaxCyclesPerStep = 64;

enum KeyBit : uint8_t { kRotate = 1, kTranslate = 2, kScale = 4, kColour = 8, kSprite = 16 };

uint8_t BitOf(TimelineKind k) {
    switch (k) {
        case TimelineKind::Rotate: return kRotate;
        case TimelineKind::Translate: return kTranslate;
        case TimelineKind::Scale: return kScale;
        case TimelineKind::Colour: return kColour;
        case TimelineKind::Sprite: return kSprite;
    }
    return 0;
}

bool IsBoneKind(TimelineKind k) {
    return k == TimelineKind::Rotate || k == TimelineKind::Translate || k == TimelineKind::Scale;
}

// The key pair around t and the eased progress between them.
void Sample(const Timeline& tl, float t, float out[4], const std::string** sprite) {
    // The key list must not be empty, since front() and back() are read unchecked, and must be
    // sorted by time for the binary search. Outside the keyed range the nearest key holds.
    const auto& keys = tl.keys;
    if (t <= keys.front().time || keys.size() == 1) {
        std::copy(keys.front().v, keys.front().v + 4, out);
        if (sprite) *sprite = &keys.front().sprite;
        return;
    }
    if (t >= keys.back().time) {
        std::copy(keys.back().v, keys.back().v + 4, out);
        if (sprite) *sprite = &keys.back().sprite;
        return;
    }
    // upper_bound: the first key after t; the one before it starts the segment.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const TimelineKey& k) { return v < k.time; });
    const TimelineKey& b = *it;
    const TimelineKey& a = *(it - 1);
    // Sprites step rather than blend: the earlier key's picture stays until the next key's time is
    // reached.
    if (sprite) *sprite = &a.sprite;
    const float span = b.time - a.time;
    // With keys at 1 s and 3 s, t = 1.5 gives the curve an input of 0.25. The curve belongs to the
    // key that starts the segment.
    const float p = span > 0 ? a.curve.Apply((t - a.time) / span) : 1.f;
    for (int i = 0; i < 4; ++i) out[i] = Lerp(a.v[i], b.v[i], p);
}

// Entry time keeps growing past the duration. For a duration of 1 s, time 2.3 samples at 0.3 when
// looping and at 1, the held last pose, when not. The zero check keeps fmod from returning NaN.
float LocalTime(const TrackEntry& e) {
    const float d = e.animation->duration;
    if (d <= 0) return 0;
    if (e.loop) return std::fmod(e.time, d);
    return std::min(e.time, d);
}

}  // namespace

// ---- handle ---------------------------------------------------------------------------------------

TrackEntry* AnimHandle::Entry() const {
    auto s = _state.lock();
    return s ? s->FindEntry(_track, _id) : nullptr;
}
AnimHandle& AnimHandle::SetLoop(bool loop) {
    if (TrackEntry* e = Entry()) e->loop = loop;
    return *this;
}
AnimHandle& AnimHandle::OnCycle(std::function<void()> fn) {
    if (TrackEntry* e = Entry()) {
        e->onCycle = std::move(fn);
        // Counted even when fn is empty, so a callback that clears itself while running is not put
        // back by FireCycle.
        ++e->cycleSets;
    }
    return *this;
}
bool AnimHandle::Loop() const { TrackEntry* e = Entry(); return e && e->loop; }
std::string_view AnimHandle::Name() const { TrackEntry* e = Entry(); return e ? std::string_view(e->animation->name) : std::string_view(); }
float AnimHandle::Time() const { TrackEntry* e = Entry(); return e ? e->time : 0.f; }
float AnimHandle::Duration() const { TrackEntry* e = Entry(); return e ? e->animation->duration : 0.f; }

// ---- state ----------------------------------------------------------------------------------------

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {
    _keyedBones.resize(_data ? _data->bones.size() : 0);
    _keyedParts.resize(_data ? _data->parts.size() : 0);
}

// Entries come and go with every Play; their memory is kept on a free list (per thread) instead of
// going back to the heap, so a steady battle allocates none.
namespace {
struct FreeEntry {
    FreeEntry* next;
};
thread_local FreeEntry* freeEntries = nullptr;
}  // namespace
void* TrackEntry::operator new(size_t size) {
    if (size == sizeof(TrackEntry) && freeEntries) {
        FreeEntry* f = freeEntries;
        freeEntries = f->next;
        return f;
    }
    return ::operator new(size);
}
// Runs after the destructor, so the entry's first bytes can be overwritten with the link. The
// block joins the list of the freeing thread, whichever thread allocated it.
void TrackEntry::operator delete(void* p, size_t size) {
    if (!p) return;
    if (size != sizeof(TrackEntry)) return ::operator delete(p);
    auto* f = static_cast<FreeEntry*>(p);
    f->next = freeEntries;
    freeEntries = f;
}

void AnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
    // Must run before the swap: entries hold raw Animation pointers, which would dangle once the
    // old data is released.
    StopAll();
    _data = std::move(data);
    // Sized once here, not at the first crossfade in battle.
    _keyedBones.resize(_data ? _data->bones.size() : 0);
    _keyedParts.resize(_data ? _data->parts.size() : 0);
}

TrackEntry* AnimationState::FindEntry(int track, uint64_t id) {
    if (track < 0 || track >= kSkeletonTracks || id == 0) return nullptr;
    TrackState& t = _tracks[track];
    // An entry fading out has been cleared as far as its owner is concerned.
    if (t.current && t.current->id == id) return t.current->fading ? nullptr : t.current.get();
    for (auto& q : t.queue)
        if (q->id == id) return q.get();
    return nullptr;
}

bool AnimationState::ValidTrack(int track, std::string_view what) const {
    if (track >= 0 && track < kSkeletonTracks) return true;
    Log::Warning("{}: {} 的轨道 {} 不在 0..{} 之内，已忽略", _data ? _data->file : std::string("骨骼"), what, track,
                 kSkeletonTracks - 1);
    return false;
}

const Animation* AnimationState::Lookup(std::string_view name) const {
    const Animation* a = _data ? _data->FindAnimation(name) : nullptr;
    if (!a)
        Log::Warning("{}: 没有名为 \"{}\" 的动画{}", _data ? _data->file : std::string("(无骨骼数据)"), name,
                     _context ? fmt::format(" ({})", _context->Path()) : std::string());
    return a;
}

// Ids are never reused within a state, so an old handle cannot match a new entry that got the same
// recycled memory.
std::unique_ptr<TrackEntry> AnimationState::NewEntry(const Animation* a, bool loop) {
    auto e = std::make_unique<TrackEntry>();
    e->id = _nextId++;
    e->animation = a;
    e->loop = loop;
    return e;
}

// Makes the entry current. With a mix time the old one moves into `from`, otherwise the last
// assignment frees it, so pointers to the old current entry must be re-read after this call.
void AnimationState::Start(int track, std::unique_ptr<TrackEntry> entry) {
    TrackState& t = _tracks[track];
    if (t.current && !t.current->fading) {
        const float mix = _data->Mix(t.current->animation->name, entry->animation->name);
        if (mix > 0) {
            // Only one entry mixes out at a time; an older one still fading is dropped.
            t.current->from.reset();
            t.current->onCycle = nullptr;
            entry->mixDuration = mix;
            entry->from = std::move(t.current);
        }
    } else if (t.current && t.current->fading && t.current->alpha > 0) {
        // Replacing a fading track crossfades from where the fade has got to.
        const float mix = std::max(t.current->fadeDuration, 0.f);
        if (mix > 0) {
            t.current->from.reset();
            // The remaining weight scales the time: a 0.4 s fade caught at alpha 0.5 mixes for 0.2
            // s. Update no longer lowers the old entry's alpha once it sits in `from`, so Apply
            // starts from that 0.5.
            entry->mixDuration = mix * t.current->alpha;
            entry->from = std::move(t.current);
        }
    }
    t.current = std::move(entry);
}

AnimHandle AnimationState::Play(int track, std::string_view name, bool loop) {
    if (!ValidTrack(track, "Play")) return {};
    const Animation* a = Lookup(name);
    if (!a) return {};
    TrackState& t = _tracks[track];
    t.queue.clear();  // dropped entries never report a cycle end
    auto e = NewEntry(a, loop);
    const uint64_t id = e->id;
    Start(track, std::move(e));
    return AnimHandle(weak_from_this(), track, id);
}

AnimHandle AnimationState::Queue(int track, std::string_view name, bool loop, float delay) {
    if (!ValidTrack(track, "Queue")) return {};
    const Animation* a = Lookup(name);
    if (!a) return {};
    TrackState& t = _tracks[track];
    auto e = NewEntry(a, loop);
    e->delay = std::isfinite(delay) ? delay : 0;
    const uint64_t id = e->id;
    // An empty or fading track has no end to wait for, so the entry starts now and its delay is
    // ignored.
    if (!t.current || t.current->fading) Start(track, std::move(e));
    else t.queue.push_back(std::move(e));
    return AnimHandle(weak_from_this(), track, id);
}

void AnimationState::FadeOutTrack(int track, float mix, float delay) {
    if (!ValidTrack(track, "FadeOutTrack")) return;
    TrackState& t = _tracks[track];
    t.queue.clear();
    if (!t.current) return;
    TrackEntry& e = *t.current;
    e.onCycle = nullptr;
    if (!(mix > 0) && !(delay > 0)) { t.current.reset(); return; }
    e.fading = true;
    e.fadeDelay = std::max(0.f, std::isfinite(delay) ? delay : 0.f);
    e.fadeDuration = std::max(0.f, std::isfinite(mix) ? mix : 0.f);
    e.fadeTime = 0;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || track >= kSkeletonTracks) return;
    _tracks[track].queue.clear();
    _tracks[track].current.reset();
}

void AnimationState::StopAll() {
    for (int i = 0; i < kSkeletonTracks; ++i) ClearTrack(i);
}

const TrackEntry* AnimationState::Current(int track) const {
    if (track < 0 || track >= kSkeletonTracks) return nullptr;
    return _tracks[track].current.get();
}

size_t AnimationState::QueuedCount(int track) const {
    return track >= 0 && track < kSkeletonTracks ? _tracks[track].queue.size() : 0;
}

// Compares ids, not addresses: the free list can give a replacement the very address of the entry
// it replaced.
bool AnimationState::StillCurrent(int track, uint64_t id) const {
    const TrackState& t = _tracks[track];
    return t.current && t.current->id == id;
}

bool AnimationState::FireEvents(int track, uint64_t id, float from, float to, bool inclusive) {
    // Copy what is needed: a callback may replace (and free) the entry.
    const Animation* a = _tracks[track].current->animation;
    for (const EventKey& ev : a->events) {
        const float t = ev.payload.time;
        if (t > to) break;
        if (t < from || (t == from && !inclusive)) continue;
        GuardedCall(_context, "skeleton event", [&] { _events.Raise(ev.name, ev.payload); });
        if (!StillCurrent(track, id)) return false;
    }
    return true;
}

bool AnimationState::FireCycle(int track, uint64_t id) {
    TrackEntry& e = *_tracks[track].current;
    if (e.onCycle) {
        // Moved out, not copied (a copy of a capturing callback allocates): the entry may be freed
        // inside. It goes back unless the callback gave the entry a new one.
        auto fn = std::move(e.onCycle);
        e.onCycle = nullptr;
        const uint32_t sets = e.cycleSets;
        GuardedCall(_context, "animation cycle end", fn);
        if (!StillCurrent(track, id)) return false;
        TrackEntry& still = *_tracks[track].current;
        if (still.cycleSets == sets) still.onCycle = std::move(fn);
    }
    return true;
}

// Plays out the step from prev to next for the current entry. A false result means the track now
// has a different current entry or none, and the caller must drop its pointer.
bool AnimationState::Fire(int track, float prev, float next, bool inclusiveStart) {
    TrackEntry* e = _tracks[track].current.get();
    const uint64_t id = e->id;
    const float d = e->animation->duration;
    if (!e->loop || d <= 0) {
        if (!e->completed || !e->loop) {
            // Cuts the window at the end: with a duration of 1 s, a step from 0.9 to 1.3 covers
            // 0.9 to 1, and the next one starts past the end and fires nothing.
            const float hi = std::min(next, std::max(d, 0.f));
            if (prev <= hi && !FireEvents(track, id, prev, hi, inclusiveStart)) return false;
        }
        e = _tracks[track].current.get();
        if (e->loop) {
            // A zero-length loop ends a cycle every step.
            if (!FireCycle(track, id)) return false;
        } else if (!e->completed && next >= d) {
            e->completed = true;
            if (!FireCycle(track, id)) return false;
        }
        return true;
    }
    // Looping: walk the cycles this step covers.
    int cycle = int(std::floor(prev / d));
    // For a 1 s loop, a step from 0.9 to 2.1 covers 0.9 to 1, then 0 to 1, then 0 to 0.1, with a
    // cycle end after each of the first two. Cycles past the cap send nothing.
    for (int n = 0; n < kMaxCyclesPerStep; ++n, ++cycle) {
        const float base = float(cycle) * d;
        const float lo = std::max(prev, base) - base;
        const float end = base + d;
        const float hi = std::min(next, end) - base;
        // A cycle's own start counts: at the entry's start, after a wrap within this step, or when
        // the previous step ended exactly on the wrap.
        const bool inclusive = n > 0 || inclusiveStart || prev == base;
        if (!FireEvents(track, id, lo, hi, inclusive)) return false;
        if (next < end) break;
        // A cycle end; a queued entry waiting for it starts here.
        if (!FireCycle(track, id)) return false;
        TrackState& t = _tracks[track];
        if (!t.queue.empty() && t.queue.front()->delay <= 0) {
            auto q = std::move(t.queue.front());
            t.queue.pop_front();
            Start(track, std::move(q));
            // Start has replaced the entry, so the rest of the step is dropped; the new entry
            // begins at time 0 and gets none of the overshoot.
            return false;
        }
        if (next == end) break;  // landed exactly on the end: the next cycle starts next step
    }
    return true;
}

void AnimationState::Update(float dt) {
    if (!_data || !(dt >= 0)) dt = 0;
    auto keepAlive = weak_from_this().lock();  // a callback may drop the skeleton's state
    for (int track = 0; track < kSkeletonTracks; ++track) {
        TrackState& t = _tracks[track];
        TrackEntry* e = t.current.get();
        if (!e) continue;
        if (e->from) {
            e->from->time += dt;
            e->mixTime += dt;
            if (e->mixTime >= e->mixDuration) e->from.reset();
        }
        if (e->fading) {
            e->time += dt;
            e->fadeTime += dt;
            // Weight stays at 1 until the delay has passed: with a delay of 0.5 and a duration of
            // 1, a fadeTime of 1 gives alpha 0.5. The track empties once the duration is used up.
            const float into = e->fadeTime - e->fadeDelay;
            if (into >= e->fadeDuration) { t.current.reset(); continue; }
            e->alpha = into <= 0 ? 1.f : 1.f - into / e->fadeDuration;
            continue;
        }
        const float prev = e->time;
        const float next = prev + dt;
        const bool first = !e->started;
        e->started = true;
        // Stored before Fire so that callbacks reading the handle see the new time, and because
        // the entry may be freed inside.
        e->time = next;
        if (!Fire(track, prev, next, first)) continue;
        // Entries waiting for this one.
        e = t.current.get();
        if (t.queue.empty()) continue;
        const TrackEntry& q = *t.queue.front();
        // A positive delay counts from the current entry's own start, so it can cut that entry
        // short. Without one, a non-looping entry gives way at its duration; a looping one hands
        // over inside Fire at a cycle end.
        const bool due = q.delay > 0 ? e->time >= q.delay : (!e->loop && e->time >= e->animation->duration);
        if (due) {
            auto next = std::move(t.queue.front());
            t.queue.pop_front();
            Start(track, std::move(next));
        }
    }
}

void AnimationState::MarkKeyed(const TrackEntry& e, std::vector<uint8_t>& bones, std::vector<uint8_t>& parts) const {
    std::fill(bones.begin(), bones.end(), 0);
    std::fill(parts.begin(), parts.end(), 0);
    for (const Timeline& tl : e.animation->timelines) {
        auto& v = IsBoneKind(tl.kind) ? bones : parts;
        if (size_t(tl.target) < v.size()) v[size_t(tl.target)] |= BitOf(tl.kind);
    }
}

// Lays one entry over what the pose already holds. Rotation and translation keys add to the setup
// pose and scale keys multiply it, while part colours are absolute. With useKeyed, timelines
// marked in _keyedBones and _keyedParts get fullAlpha, so MarkKeyed must have run for the incoming
// entry first.
void AnimationState::ApplyEntry(const TrackEntry& e, SkeletonPose& pose, float alpha, bool useKeyed, float fullAlpha) {
    const float t = LocalTime(e);
    const SkeletonData& data = *_data;
    for (const Timeline& tl : e.animation->timelines) {
        const size_t target = size_t(tl.target);
        float a = alpha;
        if (useKeyed) {
            // Timelines the incoming entry also keys are crossfaded by it: apply these in full.
            const auto& keyed = IsBoneKind(tl.kind) ? _keyedBones : _keyedParts;
            if (target < keyed.size() && (keyed[target] & BitOf(tl.kind))) a = fullAlpha;
        }
        if (a <= 0) continue;
        float v[4];
        const std::string* sprite = nullptr;
        Sample(tl, t, v, tl.kind == TimelineKind::Sprite ? &sprite : nullptr);
        switch (tl.kind) {
            case TimelineKind::Rotate: {
                if (target >= pose.bones.size()) break;
                BoneLocal& b = pose.bones[target];
                b.rotation = Lerp(b.rotation, data.bones[target].rotation + v[0], a);
                break;
            }
            case TimelineKind::Translate: {
                if (target >= pose.bones.size()) break;
                BoneLocal& b = pose.bones[target];
                const Vec2 s = data.bones[target].position;
                b.position = Lerp(b.position, Vec2{s.x + v[0], s.y + v[1]}, a);
                break;
            }
            case TimelineKind::Scale: {
                if (target >= pose.bones.size()) break;
                BoneLocal& b = pose.bones[target];
                const Vec2 s = data.bones[target].scale;
                b.scale = Lerp(b.scale, Vec2{s.x * v[0], s.y * v[1]}, a);
                break;
            }
            case TimelineKind::Colour:
                if (target >= pose.partColors.size()) break;
                pose.partColors[target] = Lerp(pose.partColors[target], Color{v[0], v[1], v[2], v[3]}, a);
                break;
            case TimelineKind::Sprite:
                // A picture swap cannot blend: the side with the larger weight shows.
                if (target < pose.partSprites.size() && a >= 0.5f && sprite) pose.partSprites[target] = sprite;
                break;
        }
    }
}

// Rebuilds from the setup pose on each call, so nothing accumulates and calling twice gives the
// same pose. A pose built for other data is left untouched, as its indices would not match.
void AnimationState::Apply(SkeletonPose& pose) {
    if (!_data || pose.Data() != _data.get()) return;
    pose.ToSetup();
    for (int track = 0; track < kSkeletonTracks; ++track) {
        const TrackEntry* e = _tracks[track].current.get();
        if (!e) continue;
        if (e->from) {
            const float m = e->mixDuration > 0 ? Clamp01(e->mixTime / e->mixDuration) : 1.f;
            _keyedBones.resize(_data->bones.size());
            _keyedParts.resize(_data->parts.size());
            MarkKeyed(*e, _keyedBones, _keyedParts);
            const float fromAlpha = e->from->fading ? e->from->alpha : 1.f;
            // Shared timelines take the old entry in full, then the new one lerps over it: with m
            // = 0.25, setup 0, old 40 and new 80 give 40, then 50. Weighting the old one by 0.75
            // as well would give 30, then 42.5, a dip towards the setup pose.
            ApplyEntry(*e->from, pose, fromAlpha * (1 - m), true, fromAlpha);
            ApplyEntry(*e, pose, e->alpha * m, false, 0);
        } else {
            ApplyEntry(*e, pose, e->alpha, false, 0);
        }
    }
}

}  // namespace Engine
