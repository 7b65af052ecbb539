#pragma once
// Playback of a skeleton's animations on four layered tracks. Each track plays one entry at a time,
// crossfades from the entry it replaced, and keeps a queue of entries to follow. Higher tracks
// override lower ones for the timelines they key, weighted by their entry's alpha.
//
// Callbacks (cycle ends and events) run inside Update. A Play or Queue made from a callback takes
// effect at once; the new entry first advances in the next Update.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "events/Event.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonPose.h"

namespace Engine {

class Node;
class AnimationState;

constexpr int kSkeletonTracks = 4;

struct TrackEntry {
    uint64_t id = 0;
    const Animation* animation = nullptr;
    bool loop = false;
    float delay = 0;        // queued entries: seconds after the previous entry started (<= 0: at its end)
    float time = 0;         // seconds played
    bool started = false;   // has advanced at least once
    bool completed = false; // a non-looping entry reached its end (its cycle end fired)
    float mixDuration = 0;  // crossfade from `from`
    float mixTime = 0;
    float alpha = 1;
    bool fading = false;    // FadeOutTrack: weight going to 0, then the track empties
    float fadeDelay = 0, fadeDuration = 0, fadeTime = 0;
    std::function<void()> onCycle;
    uint32_t cycleSets = 0;  // times OnCycle was set: a callback replacing its own is kept
    std::unique_ptr<TrackEntry> from;  // the entry mixing out; it sends nothing

    static void* operator new(size_t size);  // recycled: see AnimationState.cpp
    static void operator delete(void* p, size_t size);
};

// Refers to one entry while it is playing or queued; reads as empty once the entry was replaced,
// cleared, or has ended and been superseded, so a stored handle never reaches a freed entry.
class AnimHandle {
public:
    AnimHandle() = default;
    explicit operator bool() const { return Entry() != nullptr; }
    // Setters do nothing on an empty handle and return it, so they chain.
    AnimHandle& SetLoop(bool loop);
    AnimHandle& OnCycle(std::function<void()> fn);
    bool Loop() const;
    std::string_view Name() const;
    float Time() const;
    float Duration() const;
    int Track() const { return _track; }

private:
    friend class AnimationState;
    AnimHandle(std::weak_ptr<AnimationState> s, int track, uint64_t id) : _state(std::move(s)), _track(track), _id(id) {}
    TrackEntry* Entry() const;
    std::weak_ptr<AnimationState> _state;
    int _track = 0;
    uint64_t _id = 0;
};

// Own it through a shared_ptr (std::make_shared): handles watch it through a weak pointer and
// read as empty once it is gone.
class AnimationState : public std::enable_shared_from_this<AnimationState> {
public:
    using EventSignal = Event<const std::string&, const EventPayload&>;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data = nullptr);
    void SetData(std::shared_ptr<const SkeletonData> data);  // clears every track
    const SkeletonData* Data() const { return _data.get(); }
    // The node named in logs and error reports (may be null).
    void SetContext(const Node* node) { _context = node; }

    // A missing name or track out of 0..3 logs a warning and returns an empty handle, leaving
    // the track as it was.
    AnimHandle Play(int track, std::string_view name, bool loop);
    AnimHandle Queue(int track, std::string_view name, bool loop, float delay = 0);
    // After `delay` seconds the track's weight goes to 0 over `mix` seconds, then the track
    // empties. Its entries send no more callbacks; its queue is dropped.
    void FadeOutTrack(int track, float mix, float delay = 0);
    void ClearTrack(int track);
    void StopAll();

    // Advances every track by dt (seconds, >= 0), firing cycle ends and events.
    void Update(float dt);
    // Poses from the setup pose and the tracks (the pose's world transforms are not computed).
    void Apply(SkeletonPose& pose);

    EventSignal& Events() { return _events; }
    const TrackEntry* Current(int track) const;
    size_t QueuedCount(int track) const;

private:
    friend class AnimHandle;
    struct TrackState {
        std::unique_ptr<TrackEntry> current;
        std::deque<std::unique_ptr<TrackEntry>> queue;
    };
    bool ValidTrack(int track, std::string_view what) const;
    const Animation* Lookup(std::string_view name) const;
    std::unique_ptr<TrackEntry> NewEntry(const Animation* a, bool loop);
    void Start(int track, std::unique_ptr<TrackEntry> entry);
    bool StillCurrent(int track, uint64_t id) const;
    // Events and cycle ends of the current entry between its previous and new time. False when a
    // callback replaced the entry (stop looking at it).
    bool Fire(int track, float prev, float next, bool inclusiveStart);
    bool FireEvents(int track, uint64_t id, float from, float to, bool inclusive);
    bool FireCycle(int track, uint64_t id);
    void ApplyEntry(const TrackEntry& e, SkeletonPose& pose, float alpha, bool useKeyed, float fullAlpha);
    void MarkKeyed(const TrackEntry& e, std::vector<uint8_t>& bones, std::vector<uint8_t>& parts) const;
    TrackEntry* FindEntry(int track, uint64_t id);

    std::shared_ptr<const SkeletonData> _data;
    TrackState _tracks[kSkeletonTracks];
    EventSignal _events;
    const Node* _context = nullptr;
    uint64_t _nextId = 1;
    std::vector<uint8_t> _keyedBones, _keyedParts;
};

}  // namespace Engine
