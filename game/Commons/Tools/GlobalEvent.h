#pragma once
// One event of the game-wide bus: handlers can be added and removed from anywhere, but only the
// bus raises it (through its Notify operation), and nobody can clear other listeners.
#include <functional>
#include <type_traits>

#include "events/Event.h"

namespace Commons::Tools {

class GlobalEvents;

template <class... Args>
class GlobalEvent {
public:
    using Handler = std::function<void(Args...)>;

    explicit GlobalEvent(const char* name) : _name(name) {}
    GlobalEvent(const GlobalEvent&) = delete;
    GlobalEvent& operator=(const GlobalEvent&) = delete;

    // A member handler; the same one added twice runs twice, and Remove drops the most recent
    // registration of it. An object that is destroyed before removing its handler is never called.
    template <class O, class M>
        requires std::is_member_function_pointer_v<M>
    void Add(O* obj, M method) {
        Watch();
        _event.Add(obj, method);
    }
    template <class O, class M>
        requires std::is_member_function_pointer_v<M>
    bool Remove(O* obj, M method) {
        return _event.Remove(obj, method);
    }
    // A callable, removed through its token. With an owner it is never called once the owner is
    // destroyed.
    Engine::Connection Add(Handler fn) {
        Watch();
        return _event.Add(std::move(fn));
    }
    Engine::Connection Add(const Engine::Object* owner, Handler fn) {
        Watch();
        return _event.Add(owner, std::move(fn));
    }
    bool Remove(Engine::Connection c) { return _event.Remove(c); }

    int Count() const { return _event.Count(); }
    const char* Name() const { return _name; }

private:
    friend class GlobalEvents;
    void Raise(Args... args) { _event.Raise(args...); }
    // The bus outlives every scene; handlers left behind by destroyed scene objects are reported
    // and dropped at each scene teardown. Marked on first use, never during static initialisation.
    void Watch() {
        if (!_event.IsPersistent()) _event.MarkPersistent(std::string("GlobalEvents.") + _name);
    }

    const char* _name;
    Engine::Event<Args...> _event;
};

}  // namespace Commons::Tools
