/*
 * Runs timelines of child tweens and callbacks, held as pooled records that handles reach by slot
 * and generation. Building calls put entries into a list sorted by start time and stretch the
 * duration; StepSequence then adds frame time, and Seek moves the playhead through the current
 * pass, driving tweens and firing calls the playhead crosses. User code run along the way may add
 * entries or free the sequence, so the stepping code compares the generation after it and finds
 * its entry again when the version has changed. Freeing a sequence frees the child tweens it still
 * holds.
 */
#include "tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "core/ErrorBoundary.h"
#include "log/Log.h"
#include "tween/TweenSystem.h"

namespace Engine::Detail {
namespace {
// The generation tells this life of the slot from a later one: a callback may free the sequence
// and the slot may be taken again at once, so the state alone proves nothing.
bool Alive(const SequenceRecord& s, uint32_t gen) { return s.gen == gen && s.state != TweenState::Free; }
bool AliveTween(const TweenRecord& t, uint32_t gen) { return t.gen == gen && t.state != TweenState::Free; }

// A pass is one loop of the sequence. Forward passes cover the timeline window (prev, u]; backward
// passes (odd loops of an alternating sequence) cover [u, prev). The first pass of a restart-mode
// loop starts below 0 so calls at time 0 fire every loop; a forward pass that follows a backward
// one starts at 0, because the backward pass has just fired them.
// A sequence lives and dies with its owners and with the nodes its tweens animate: a flight that
// loses its character must not go on to fire the calls that follow it.
bool SequenceAlive(const SequenceRecord& s) {
    if (!LinksAlive(s.links, s.linkCount)) return false;
    TweenWorld& w = World();
    for (const SequenceEntry& e : s.entries) {
        // Generation 0 marks an entry that holds a call, not a tween. A child that was freed on
        // its own is passed over below and does not end the sequence.
        if (e.gen == 0) continue;
        const TweenRecord& t = w.tweens[e.slot];
        if (AliveTween(t, e.gen) && !LinksAlive(t.links, t.linkCount)) return false;
    }
    return true;
}

// Alternate runs loops 0, 2, 4 forward and 1, 3, 5 backward; Restart runs each loop forward.
bool Forward(const SequenceRecord& s) { return s.mode == LoopMode::Restart || s.loopIndex % 2 == 0; }

// Must run after loopIndex changes, since both the direction and the starting edge come from it. A
// backward pass starts with prev at the duration, and Seek's test is strict there, so a call
// sitting exactly at the end, just fired by the forward pass, does not fire twice.
void BeginPass(SequenceRecord& s) {
    for (SequenceEntry& e : s.entries) e.finished = false;
    if (Forward(s)) s.prev = (s.mode == LoopMode::Restart || s.loopIndex == 0) ? -1.0 : 0.0;
    else s.prev = s.duration;
    TweenWorld& w = World();
    // Children that reached their end were marked Done by ForwardTween; they have to be playing
    // again for the new pass.
    for (SequenceEntry& e : s.entries)
        if (e.gen && AliveTween(w.tweens[e.slot], e.gen)) w.tweens[e.slot].state = TweenState::Playing;
}

// Ids stay with an entry while inserts shift its index. Returns the entry count when the id is
// gone, so callers test the result against the size.
size_t IndexOfId(const SequenceRecord& s, uint32_t id) {
    for (size_t i = 0; i < s.entries.size(); ++i)
        if (s.entries[i].id == id) return i;
    return s.entries.size();
}

// Fires the call of entry i. Returns false if the sequence died; updates i if entries moved.
bool FireCall(SequenceRecord& s, uint32_t gen, size_t& i) {
    SequenceEntry& e = s.entries[i];
    if (!e.call) return true;
    uint32_t id = e.id, version = s.version;
    // The callable is moved out before it runs: it may insert entries, which can reallocate the
    // vector and would otherwise move the function while it executes. From here on e may dangle,
    // so only the saved id and version are used.
    Callback fn = std::move(e.call);
    e.call = nullptr;
    GuardedCall(ContextNode(s.links, s.linkCount), "sequence call", fn);
    if (!Alive(s, gen)) return false;
    if (s.version != version) i = IndexOfId(s, id);
    // Put back so the call can fire again in later loops.
    if (i < s.entries.size() && !s.entries[i].call) s.entries[i].call = std::move(fn);
    return true;
}

// Child tween at timeline time u (forward). Returns false if the sequence died.
bool ForwardTween(SequenceRecord& s, uint32_t gen, size_t& i, double u) {
    SequenceEntry& e = s.entries[i];
    if (e.finished) return true;
    TweenWorld& w = World();
    TweenRecord& t = w.tweens[e.slot];
    if (!AliveTween(t, e.gen)) return true;
    if (!LinksAlive(t.links, t.linkCount)) {
        FreeTween(e.slot);
        return true;
    }
    uint32_t id = e.id, version = s.version, slot = e.slot, tgen = e.gen;
    double local = u - e.at;
    // With a start of 0.5 and a length of 0.4, u = 0.7 evaluates the child at 0.2, while u = 1.0
    // gives 0.5 and takes the end branch. A zero-length child ends as soon as it is reached.
    bool end = local >= e.length;
    // At its end a child lands exactly on its final value (an endless one plays one loop here).
    bool finished = end ? ApplyTweenEnd(slot) : EvaluateTween(slot, local);
    if (!Alive(s, gen)) return false;
    if (s.version != version) i = IndexOfId(s, id);
    if (end || finished) {
        // Keeps later frames of this pass from applying the end value and firing the child's done
        // callback again; BeginPass clears it.
        if (i < s.entries.size()) s.entries[i].finished = true;
        if (AliveTween(t, tgen)) {
            t.state = TweenState::Done;
            FireDone(slot, tgen);
            if (!Alive(s, gen)) return false;
            if (s.version != version) i = IndexOfId(s, id);
        }
    }
    return true;
}

// Child tween at timeline time u (backward): rewinds towards its start.
bool BackwardTween(SequenceRecord& s, uint32_t gen, size_t& i, double u) {
    SequenceEntry& e = s.entries[i];
    // The playhead has not yet come back into this child. For a start of 0.5 and a length of 0.4,
    // u = 1.0 leaves it alone, 0.7 evaluates it at 0.2, and 0.3 puts it on its start value once.
    if (e.finished || u >= double(e.at) + e.length) return true;
    TweenWorld& w = World();
    TweenRecord& t = w.tweens[e.slot];
    if (!AliveTween(t, e.gen)) return true;
    if (!LinksAlive(t.links, t.linkCount)) {
        FreeTween(e.slot);
        return true;
    }
    uint32_t id = e.id, version = s.version;
    double local = u - e.at;
    if (local <= 0) {
        // Set before the call below, which may run code that shifts the entries and leaves e
        // dangling.
        e.finished = true;
        ApplyTweenStart(e.slot);
    } else {
        EvaluateTween(e.slot, local);
    }
    if (!Alive(s, gen)) return false;
    if (s.version != version) i = IndexOfId(s, id);
    return true;
}

// Moves the current pass to pass time tau. Returns false if the sequence died.
bool Seek(uint32_t slot, double tau) {
    SequenceRecord& s = World().sequences[slot];
    uint32_t gen = s.gen;
    if (Forward(s)) {
        double u = tau;
        for (size_t i = 0; i < s.entries.size(); ++i) {
            // Entries are sorted by start time, so nothing after this one is due either.
            if (s.entries[i].at > u) break;
            bool ok = true;
            if (s.entries[i].gen == 0) {
                // The window is open at prev and closed at u: moving from 0.2 to 0.5 fires a call
                // at 0.5 now, and the next step, starting from 0.5, skips it.
                if (s.entries[i].at > s.prev) ok = FireCall(s, gen, i);
            } else {
                ok = ForwardTween(s, gen, i, u);
            }
            if (!ok) return false;
        }
        s.prev = u;
    } else {
        // Pass time always grows, so a backward pass mirrors it: with a duration of 2, tau 0.5 is
        // timeline time 1.5. Entries are walked last to first to undo the later ones before the
        // earlier.
        double u = s.duration - tau;
        for (size_t k = s.entries.size(); k-- > 0;) {
            size_t i = k;
            bool ok = true;
            if (s.entries[i].gen == 0) {
                if (s.entries[i].at >= u && s.entries[i].at < s.prev) ok = FireCall(s, gen, i);
            } else {
                ok = BackwardTween(s, gen, i, u);
            }
            if (!ok) return false;
            k = std::min(k, i);
        }
        s.prev = u;
    }
    return true;
}

// upper_bound places an entry after those with the same time, so ties run in the order they were
// added. The version bump tells a Seek in progress that its indices may be out of date.
void Insert(SequenceRecord& s, SequenceEntry entry) {
    entry.id = s.nextId++;
    auto pos = std::upper_bound(s.entries.begin(), s.entries.end(), entry.at,
                                [](float at, const SequenceEntry& e) { return at < e.at; });
    s.entries.insert(pos, std::move(entry));
    ++s.version;
}

SequenceRecord* Rec(const SequenceHandle& h) { return FindSequence(h.Slot(), h.Generation()); }

// Takes a live, unowned tween into the timeline and clears any pause or progress it had. The
// length is measured once here, so the timeline does not follow later changes to the tween's own
// timing.
bool Adopt(SequenceRecord& s, const TweenHandle& h, float at, bool then) {
    TweenRecord* t = FindTween(h.Slot(), h.Generation());
    if (!t) {
        Log::Warning("Sequence: the tween is no longer live; not added");
        return false;
    }
    if (t->sequence) {
        Log::Warning("Sequence: the tween already belongs to a sequence; not added again");
        return false;
    }
    if (t->loops < 0) Log::Warning("Sequence: an endless tween plays one loop inside a sequence");
    // Stored as index plus one, so that 0 can mean the tween belongs to no sequence.
    t->sequence = s.self + 1;
    t->state = TweenState::Playing;
    t->elapsed = 0;
    SequenceEntry e;
    e.at = at;
    e.length = float(TweenLength(*t));
    e.slot = h.Slot();
    e.gen = h.Generation();
    // Only Then moves this mark, so several With calls in a row all line up with the same Then.
    // After Then(0.4 s) and With(0.6 s) from an empty sequence, both start at 0, the duration is
    // 0.6 and the next Then starts there.
    if (then) s.lastThenAt = at;
    s.duration = std::max(s.duration, at + e.length);
    Insert(s, std::move(e));
    return true;
}

// Negative, NaN and infinite times become 0; a NaN key would break the sorted order Insert depends
// on.
float SanitizeTime(float t, const char* what) {
    if (!std::isfinite(t) || t < 0) {
        Log::Warning("{} {} is not a time; using 0", what, t);
        return 0;
    }
    return t;
}

// Runs a stored callback from a local copy, so it may free the record or assign a new callback
// without destroying the one that is running. The old one goes back only if the record is still in
// the same life and the field is still empty.
template <class Rec>
bool InvokeStored(Rec& rec, uint32_t gen, Callback Rec::*member, const char* what) {
    if (!(rec.*member)) return true;
    Callback fn = std::move(rec.*member);
    rec.*member = nullptr;
    bool ok = GuardedCall(ContextNode(rec.links, rec.linkCount), what, fn);
    if (Alive(rec, gen) && !(rec.*member)) rec.*member = std::move(fn);
    return ok;
}
}  // namespace

void KillSequenceChildren(SequenceRecord& s) {
    TweenWorld& w = World();
    for (SequenceEntry& e : s.entries) {
        if (e.gen == 0) continue;
        TweenRecord& t = w.tweens[e.slot];
        // The generation and the back reference must both match, so a tween that has since reused
        // the slot is left alone.
        if (AliveTween(t, e.gen) && t.sequence == s.self + 1) FreeTween(e.slot);
    }
}

void FreeSequence(uint32_t slot) {
    TweenWorld& w = World();
    SequenceRecord& s = w.sequences[slot];
    if (s.state == TweenState::Free) return;
    // Advancing the generation makes existing handles stale before any child is freed. Zero is
    // skipped on wrap-around because an empty handle carries it.
    s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
    s.state = TweenState::Free;
    KillSequenceChildren(s);
    s.entries.clear();  // keeps its capacity for the slot's next life
    ++s.version;
    s.onStep = nullptr;
    s.onDone = nullptr;
    --w.liveSequences;
    w.freeSequences.push_back(slot);
}

void StepSequence(uint32_t slot, float dt) {
    SequenceRecord& s = World().sequences[slot];
    uint32_t gen = s.gen;
    if (s.state != TweenState::Playing) return;
    if (!SequenceAlive(s)) {
        FreeSequence(slot);
        return;
    }
    s.time += dt;
    bool finished = false;
    // Several loops can pass in one long frame; each fires its calls. A zero-length sequence runs
    // one loop per frame, and a pathological one stops after many loops and carries on next frame.
    for (int guard = 0; guard < 1000; ++guard) {
        // Clamped so each pass reaches its exact end before the next begins. With a duration of 1,
        // endless loops and a time of 3.2, three passes run to 1 and a fourth to 0.2.
        double tau = std::min(s.time, double(s.duration));
        if (!Seek(slot, tau)) return;
        if (s.time < s.duration) break;
        ++s.loopIndex;
        if (s.loops >= 0 && s.loopIndex >= s.loops) {
            finished = true;
            break;
        }
        s.time -= s.duration;
        BeginPass(s);
        if (s.duration <= 0) break;
    }
    // Runs once per frame, however many loops went by.
    if (!InvokeStored(s, gen, &SequenceRecord::onStep, "sequence OnStep") || !Alive(s, gen)) return;
    if (!finished) return;
    s.state = TweenState::Done;
    InvokeStored(s, gen, &SequenceRecord::onDone, "sequence OnDone");
    // OnDone may have called Restart, which sets the state back to Playing; such a sequence must
    // not be freed.
    if (Alive(s, gen) && s.state == TweenState::Done && !s.keep) FreeSequence(slot);
}

// Finishes the current pass and then jumps to the end state without playing the loops between: in
// loop 0 of 4 alternating ones it runs the rest of that pass and a single way back. The record is
// left for the caller to free.
void CompleteSequence(uint32_t slot) {
    SequenceRecord& s = World().sequences[slot];
    uint32_t gen = s.gen;
    if (s.state == TweenState::Done) return;
    if (!SequenceAlive(s)) return;
    if (!Seek(slot, s.duration)) return;
    // An even number of alternating loops ends where it began: run the way back too.
    bool endsBackward = s.mode == LoopMode::Alternate && s.loops > 0 && s.loops % 2 == 0;
    if (endsBackward && Forward(s)) {
        ++s.loopIndex;
        BeginPass(s);
        if (!Seek(slot, s.duration)) return;
    }
    if (!InvokeStored(s, gen, &SequenceRecord::onStep, "sequence OnStep") || !Alive(s, gen)) return;
    s.state = TweenState::Done;
    InvokeStored(s, gen, &SequenceRecord::onDone, "sequence OnDone");
}

}  // namespace Engine::Detail

namespace Engine {
using namespace Detail;

SequenceHandle& SequenceHandle::Then(TweenHandle tween) {
    if (SequenceRecord* s = Rec(*this)) Adopt(*s, tween, s->duration, true);
    return *this;
}
SequenceHandle& SequenceHandle::With(TweenHandle tween) {
    if (SequenceRecord* s = Rec(*this)) Adopt(*s, tween, s->lastThenAt, false);
    return *this;
}
SequenceHandle& SequenceHandle::Insert(float time, TweenHandle tween) {
    if (SequenceRecord* s = Rec(*this)) Adopt(*s, tween, SanitizeTime(time, "Sequence.Insert time"), false);
    return *this;
}
SequenceHandle& SequenceHandle::Then(Callback fn) {
    // The call lands after the tweens already added and before a tween appended next at the same
    // time, so it sees the earlier ones finished.
    if (SequenceRecord* s = Rec(*this)) return CallAt(s->duration, std::move(fn));
    return *this;
}
SequenceHandle& SequenceHandle::CallAt(float time, Callback fn) {
    SequenceRecord* s = Rec(*this);
    // An empty callback adds no entry and does not extend the duration.
    if (!s || !fn) return *this;
    SequenceEntry e;
    e.at = SanitizeTime(time, "Sequence.CallAt time");
    e.call = std::move(fn);
    s->duration = std::max(s->duration, e.at);
    // Qualified because the member function Insert hides the helper of that name.
    Detail::Insert(*s, std::move(e));
    return *this;
}
SequenceHandle& SequenceHandle::Interval(float seconds) {
    // Only the end moves; no entry is made. A trailing interval therefore counts as a pause before
    // the next loop or OnDone.
    if (SequenceRecord* s = Rec(*this)) s->duration += SanitizeTime(seconds, "Sequence.Interval");
    return *this;
}
SequenceHandle& SequenceHandle::Loops(int count, LoopMode mode) {
    if (SequenceRecord* s = Rec(*this)) {
        if (count == 0 || count < -1) {
            Log::Warning("Sequence.Loops({}): use a positive count or -1 for endless; playing once", count);
            count = 1;
        }
        s->loops = count;
        s->mode = mode;
    }
    return *this;
}
SequenceHandle& SequenceHandle::Unscaled(bool on) {
    if (SequenceRecord* s = Rec(*this)) s->unscaled = on;
    return *this;
}
SequenceHandle& SequenceHandle::Owner(Node* owner) {
    if (SequenceRecord* s = Rec(*this)) AddLink(s->links, s->linkCount, owner, nullptr, "Sequence");
    return *this;
}
SequenceHandle& SequenceHandle::Owner(Component* owner) {
    if (SequenceRecord* s = Rec(*this)) AddLink(s->links, s->linkCount, nullptr, owner, "Sequence");
    return *this;
}
SequenceHandle& SequenceHandle::Keep(bool on) {
    if (SequenceRecord* s = Rec(*this)) s->keep = on;
    return *this;
}
SequenceHandle& SequenceHandle::OnStep(Callback fn) {
    if (SequenceRecord* s = Rec(*this)) s->onStep = std::move(fn);
    return *this;
}
SequenceHandle& SequenceHandle::OnDone(Callback fn) {
    if (SequenceRecord* s = Rec(*this)) s->onDone = std::move(fn);
    return *this;
}

void SequenceHandle::Kill(bool complete) {
    if (!Rec(*this)) return;
    if (complete) CompleteSequence(_slot);
    // Looked up again because a callback during completion may already have freed the sequence.
    if (Rec(*this)) FreeSequence(_slot);
}
void SequenceHandle::Pause() {
    if (SequenceRecord* s = Rec(*this); s && s->state == TweenState::Playing) s->state = TweenState::Paused;
}
void SequenceHandle::Play() {
    // Only a paused sequence resumes; a finished, kept one needs Restart.
    if (SequenceRecord* s = Rec(*this); s && s->state == TweenState::Paused) s->state = TweenState::Playing;
}
void SequenceHandle::Restart() {
    SequenceRecord* s = Rec(*this);
    if (!s) return;
    if (!SequenceAlive(*s)) {
        FreeSequence(_slot);
        return;
    }
    s->time = 0;
    s->loopIndex = 0;
    s->state = TweenState::Playing;
    BeginPass(*s);
    // Rewind the children that ran, latest first, so the earliest start is what remains.
    TweenWorld& w = World();
    for (size_t k = s->entries.size(); k-- > 0;) {
        const SequenceEntry& e = s->entries[k];
        if (e.gen && AliveTween(w.tweens[e.slot], e.gen)) ApplyTweenStart(e.slot);
        // Applying a start value can run code that kills this sequence, so the handle is checked
        // before the entries are touched again.
        if (!Rec(*this)) return;
        k = std::min(k, s->entries.size());
    }
}
bool SequenceHandle::IsLive() const {
    SequenceRecord* s = Rec(*this);
    if (!s) return false;
    if (!SequenceAlive(*s)) {
        // A const query that can free: asking a handle whose owner or animated node is gone ends
        // the sequence and its children on the spot.
        FreeSequence(_slot);
        return false;
    }
    return true;
}
// IsLive comes first, so the record looked up after it cannot be null.
bool SequenceHandle::IsPlaying() const { return IsLive() && Rec(*this)->state == TweenState::Playing; }
bool SequenceHandle::IsDone() const { return IsLive() && Rec(*this)->state == TweenState::Done; }
float SequenceHandle::Duration() const {
    SequenceRecord* s = Rec(*this);
    return s ? s->duration : 0.0f;
}

namespace Tweens {
SequenceHandle Chain() {
    TweenWorld& w = World();
    EnsureHooks();
    if (w.freeSequences.empty()) {
        // The pool starts at 16 and doubles: 16, 32, 64.
        uint32_t from = w.sequenceCapacity, to = std::max<uint32_t>(16, from * 2);
        GrowSequencePool(to);
    }
    uint32_t slot = w.freeSequences.back();
    w.freeSequences.pop_back();
    SequenceRecord& s = w.sequences[slot];
    // A reused slot still holds its former options, so they are reset here. The generation is left
    // as it is, because FreeSequence already advanced it.
    s.state = TweenState::Playing;
    s.mode = LoopMode::Restart;
    s.unscaled = s.keep = false;
    s.linkCount = 0;
    s.loops = 1;
    s.loopIndex = 0;
    s.duration = s.lastThenAt = 0;
    s.time = 0;
    // Below 0, as BeginPass sets it, so calls at time 0 fire in the first loop.
    s.prev = -1;
    s.entries.clear();
    s.onStep = nullptr;
    s.onDone = nullptr;
    ++w.liveSequences;
    w.activeSequences.push_back({slot, s.gen});
    SequenceHandle h;
    h.SetRaw(slot, s.gen);
    return h;
}
}  // namespace Tweens
}  // namespace Engine
