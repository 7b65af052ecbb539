#pragma once
// Ordered multicast events. Handlers run in registration order; Raise iterates a snapshot so
// handlers may add, remove and raise again while it runs. A registration whose owner (an
// Engine::Object) has been destroyed and freed is never called.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Core.h"

namespace Engine {

// The token of one registration. A lambda's only identity is its token.
class Connection {
public:
    Connection() = default;
    uint64_t Id() const { return _id; }
    explicit operator bool() const { return _id != 0; }
    bool operator==(const Connection& o) const { return _id == o._id; }

private:
    template <class...> friend class Event;
    friend class ScopedConnection;
    explicit Connection(uint64_t id) : _id(id) {}
    uint64_t _id = 0;
};

namespace Detail {
// Type-erased side of an event, for the scoped connections and the teardown sweep.
class EventBase {
public:
    virtual ~EventBase() = default;
    virtual bool RemoveById(uint64_t id) = 0;
    // Drops registrations whose owner is destroyed; returns how many were dropped and logs each.
    virtual int SweepDeadOwners(bool atTeardown) = 0;
};
uint64_t NextConnectionId();
// Events named here are checked at every scene teardown (Frame teardown hook).
void RegisterPersistentEvent(EventBase* e);
void UnregisterPersistentEvent(EventBase* e);
void LogDeadOwner(std::string_view eventName, std::string_view what, bool atTeardown);
void LogDepthRefused(std::string_view eventName, int limit);
// Memory of registrations, kept on a free list (per thread and size) once freed: characters
// register their handlers at every spawn from a pool and drop them at its end.
void* AllocRegistration(size_t size);
void FreeRegistration(void* p, size_t size);
// A member-function pointer's bytes, so registrations of different classes can be compared.
struct MemberKey {
    const void* type = nullptr;         // distinguishes member pointers of unrelated classes
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const MemberKey& o) const {
        return type == o.type && std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0;
    }
};
template <class T>
inline const char g_memberTypeTag = 0;
template <class T, class M>
MemberKey MakeMemberKey(M m) {
    static_assert(sizeof(M) <= sizeof(MemberKey::bytes), "member pointer larger than expected");
    MemberKey k;
    k.type = &g_memberTypeTag<M>;
    std::memcpy(k.bytes, &m, sizeof(M));
    return k;
}
}  // namespace Detail

// Removes its registration when it goes out of scope (or is reset). Safe after the event is gone.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(std::weak_ptr<Detail::EventBase*> event, Connection c) : _event(std::move(event)), _conn(c) {}
    ScopedConnection(ScopedConnection&& o) noexcept : _event(std::move(o._event)), _conn(o._conn) { o._conn = {}; }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) { Reset(); _event = std::move(o._event); _conn = o._conn; o._conn = {}; }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { Reset(); }
    void Reset() {
        if (_conn) {
            if (auto e = _event.lock()) (*e)->RemoveById(_conn.Id());
        }
        _conn = {};
        _event.reset();
    }
    Connection Get() const { return _conn; }
    explicit operator bool() const { return bool(_conn); }

private:
    std::weak_ptr<Detail::EventBase*> _event;
    Connection _conn;
};

template <class... Args>
class Event final : public Detail::EventBase {
public:
    using Fn = std::function<void(Args...)>;
    static constexpr int kMaxDepth = 32;

    Event() = default;
    // Registrations belong to the event object, not its value: a copy (a cloned component)
    // starts empty, and assigning keeps the target's own handlers.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&& o) noexcept { TakeFrom(o); }
    Event& operator=(Event&& o) noexcept {
        if (this != &o) { Clear(); TakeFrom(o); }
        return *this;
    }
    ~Event() override {
        if (_persistent) Detail::UnregisterPersistentEvent(this);
        if (_raising) {
            // Destroyed from inside one of its own handlers: that handler is still running, so
            // the registrations are handed to the outermost raise, which frees them on return.
            RaiseFrame* outer = _raising;
            for (RaiseFrame* f = _raising; f; f = f->prev) { f->destroyed = true; outer = f; }
            outer->orphans.insert(outer->orphans.end(), _regs.begin(), _regs.end());
            outer->orphans.insert(outer->orphans.end(), _graveyard.begin(), _graveyard.end());
            _regs.clear();
            _graveyard.clear();
        }
        Clear();
    }

    // ---- registration -------------------------------------------------------------------------
    // The object may be of a class derived from the one declaring the method.
    template <class O, class T, class R, class... P>
    void Add(O* obj, R (T::*method)(P...)) { AddMember<O, T>(obj, method); }
    template <class O, class T, class R, class... P>
    void Add(O* obj, R (T::*method)(P...) const) { AddMember<O, T>(obj, method); }
    // Drops the most recent registration of exactly this (object, member); false if none.
    template <class O, class T, class R, class... P>
    bool Remove(O* obj, R (T::*method)(P...)) { return RemoveMember<O, T>(obj, method); }
    template <class O, class T, class R, class... P>
    bool Remove(O* obj, R (T::*method)(P...) const) { return RemoveMember<O, T>(obj, method); }

    Connection Add(Fn fn) { return Push(std::move(fn), nullptr, false); }
    // A lambda tied to an object: skipped once that object is gone, swept at teardown.
    Connection Add(const Object* owner, Fn fn) { return Push(std::move(fn), owner, false); }
    // Runs on the next raise only, then removes itself.
    Connection AddOnce(Fn fn) { return Push(std::move(fn), nullptr, true); }
    Connection AddOnce(const Object* owner, Fn fn) { return Push(std::move(fn), owner, true); }
    bool Remove(Connection c) { return c && RemoveById(c.Id()); }
    ScopedConnection AddScoped(Fn fn) { return ScopedConnection(Anchor(), Add(std::move(fn))); }
    ScopedConnection AddScoped(const Object* owner, Fn fn) { return ScopedConnection(Anchor(), Add(owner, std::move(fn))); }

    void RemoveAll() {
        while (!_regs.empty()) Drop(_regs.size() - 1);
    }
    int Count() const { return static_cast<int>(_regs.size()); }

    // ---- raising --------------------------------------------------------------------------------
    void Raise(Args... args) {
        if (_depth >= kMaxDepth) {
            // A handler raising this event again and again (two counter-effects ping-ponging)
            // would overflow the stack; refuse once per outermost raise.
            if (!_depthLogged) { _depthLogged = true; Detail::LogDepthRefused(_name, kMaxDepth); }
            return;
        }
        if (_regs.empty()) return;
        RaiseFrame frame;
        frame.prev = _raising;
        _raising = &frame;
        const size_t base = _snapshot.size();
        _snapshot.insert(_snapshot.end(), _regs.begin(), _regs.end());
        const size_t end = _snapshot.size();
        ++_depth;
        struct Guard {
            Event* e; RaiseFrame* f; size_t base;
            ~Guard() {
                if (f->destroyed) {  // the event died inside a handler: touch nothing of it
                    for (Reg* r : f->orphans) delete r;
                    return;
                }
                e->_raising = f->prev;
                e->_snapshot.resize(base);
                if (--e->_depth == 0) { e->_depthLogged = false; e->FreeGraveyard(); }
            }
        } guard{this, &frame, base};
        bool sawDead = false;
        for (size_t i = base; i < end; ++i) {
            Reg* r = _snapshot[i];
            if (r->once && r->fired) continue;
            if (r->HasOwner() && !r->OwnerAlive()) { sawDead = true; continue; }
            if (r->once) { r->fired = true; RemoveById(r->id); }
            r->fn(args...);
            if (frame.destroyed) return;
        }
        if (sawDead) SweepDeadOwners(false);
    }

    // ---- persistence check ------------------------------------------------------------------------
    // Static and persistent events outlive scenes; their handlers from destroyed scene objects are
    // reported and removed at each teardown. The name appears in those messages.
    void MarkPersistent(std::string name) {
        _name = std::move(name);
        if (!_persistent) {
            _persistent = true;
            Detail::RegisterPersistentEvent(this);
            for (Reg* r : _regs)
                if (r->what.empty() && r->HasOwner()) NameOwner(*r, Detail::ResolveSlot(r->ownerSlot, r->ownerGen));
        }
    }
    void SetName(std::string name) { _name = std::move(name); }
    bool IsPersistent() const { return _persistent; }

    bool RemoveById(uint64_t id) override {
        for (size_t i = _regs.size(); i-- > 0;)
            if (_regs[i]->id == id) { Drop(i); return true; }
        return false;
    }
    int SweepDeadOwners(bool atTeardown) override {
        int dropped = 0;
        for (size_t i = _regs.size(); i-- > 0;) {
            Reg* r = _regs[i];
            if (!r->HasOwner()) continue;
            bool dead = atTeardown ? (!r->OwnerAlive() || r->OwnerDestroyRequested()) : !r->OwnerAlive();
            if (!dead) continue;
            if (_persistent) Detail::LogDeadOwner(_name, r->what, atTeardown);
            Drop(i);
            ++dropped;
        }
        return dropped;
    }

private:
    struct Reg {
        uint64_t id = 0;
        Fn fn;
        const void* obj = nullptr;
        Detail::MemberKey key{};
        bool isMember = false;
        bool once = false;
        bool fired = false;
        uint32_t ownerSlot = 0, ownerGen = 0;
        std::string what;  // for the teardown report
        static void* operator new(size_t size) { return Detail::AllocRegistration(size); }
        static void operator delete(void* p, size_t size) { Detail::FreeRegistration(p, size); }
        bool HasOwner() const { return ownerSlot != 0; }
        bool OwnerAlive() const { return Detail::ResolveSlot(ownerSlot, ownerGen) != nullptr; }
        bool OwnerDestroyRequested() const {
            Object* o = Detail::ResolveSlot(ownerSlot, ownerGen);
            return !o || o->IsDestroyed();
        }
    };
    struct RaiseFrame {
        RaiseFrame* prev = nullptr;
        bool destroyed = false;
        std::vector<Reg*> orphans;
    };

    template <class O, class T, class M>
    void AddMember(O* obj, M method) {
        static_assert(std::is_base_of_v<T, O>, "the object must be of the method's class");
        T* target = obj;
        Reg* r = NewReg(nullptr);
        r->fn = [target, method](Args... a) { (target->*method)(a...); };
        r->obj = static_cast<const void*>(target);
        r->key = Detail::MakeMemberKey<T>(method);
        r->isMember = true;
        if constexpr (std::is_base_of_v<Object, O>) SetOwner(*r, obj);
    }
    template <class O, class T, class M>
    bool RemoveMember(O* obj, M method) {
        const T* target = obj;
        Detail::MemberKey key = Detail::MakeMemberKey<T>(method);
        for (size_t i = _regs.size(); i-- > 0;) {
            Reg* r = _regs[i];
            if (r->isMember && r->obj == static_cast<const void*>(target) && r->key == key) { Drop(i); return true; }
        }
        return false;
    }
    Connection Push(Fn fn, const Object* owner, bool once) {
        Reg* r = NewReg(owner);
        r->fn = std::move(fn);
        r->once = once;
        return Connection(r->id);
    }
    Reg* NewReg(const Object* owner) {
        auto* r = new Reg;
        r->id = Detail::NextConnectionId();
        if (owner) SetOwner(*r, owner);
        _regs.push_back(r);
        // Room for a raise's snapshot now, not at the first raise in battle.
        if (_snapshot.capacity() < _regs.size()) _snapshot.reserve(_regs.capacity());
        return r;
    }
    void SetOwner(Reg& r, const Object* owner) {
        if (!owner) return;
        r.ownerSlot = owner->Slot();
        r.ownerGen = owner->Generation();
        // Only a persistent event reports dead owners; building the name for every other
        // registration cost an allocation per handler each time a character spawned.
        if (_persistent) NameOwner(r, owner);
    }
    static void NameOwner(Reg& r, const Object* owner) {
        if (const auto* c = dynamic_cast<const Component*>(owner)) {
            r.what = c->NodePtr() ? c->NodePtr()->Path() + ":" + c->TypeName() : c->TypeName();
        } else if (const auto* n = dynamic_cast<const Node*>(owner)) {
            r.what = n->Path();
        }
    }
    void Drop(size_t index) {
        Reg* r = _regs[index];
        _regs.erase(_regs.begin() + static_cast<std::ptrdiff_t>(index));
        // A raise in progress may still hold (and be running) it; free it once the raise ends.
        if (_depth > 0) _graveyard.push_back(r);
        else delete r;
    }
    void FreeGraveyard() {
        for (Reg* r : _graveyard) delete r;
        _graveyard.clear();
    }
    void Clear() {
        for (Reg* r : _regs) delete r;
        _regs.clear();
        FreeGraveyard();
        if (_anchor) { *_anchor = nullptr; _anchor.reset(); }
    }
    void TakeFrom(Event& o) {
        // Moving while the source is mid-raise would leave its snapshot dangling; start empty.
        if (o._depth > 0) return;
        _regs = std::move(o._regs);
        o._regs.clear();
        _name = o._name;
        _anchor = std::move(o._anchor);
        if (_anchor) *_anchor = this;
        if (o._persistent) { MarkPersistent(_name); Detail::UnregisterPersistentEvent(&o); o._persistent = false; }
    }
    std::weak_ptr<Detail::EventBase*> Anchor() {
        if (!_anchor) _anchor = std::make_shared<Detail::EventBase*>(this);
        return _anchor;
    }

    std::vector<Reg*> _regs;
    std::vector<Reg*> _snapshot;   // a stack of snapshots, one slice per nested raise
    std::vector<Reg*> _graveyard;  // removed while raising, freed when the outermost raise ends
    std::shared_ptr<Detail::EventBase*> _anchor;  // lets scoped connections outlive the event
    RaiseFrame* _raising = nullptr;
    int _depth = 0;
    bool _depthLogged = false;
    bool _persistent = false;
    std::string _name = "event";
};

}  // namespace Engine
