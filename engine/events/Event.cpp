#include "events/Event.h"

#include <algorithm>

#include "core/Frame.h"
#include "log/Log.h"

namespace Engine::Detail {

namespace {
// Never freed: static events of the game are destroyed after any function-local static would be.
std::vector<EventBase*>& Persistent() {
    static auto* list = new std::vector<EventBase*>();
    return *list;
}

void SweepPersistentEvents() {
    // Copy: a sweep logs, and a log line must not be able to invalidate the iteration.
    std::vector<EventBase*> events = Persistent();
    for (EventBase* e : events)
        if (std::find(Persistent().begin(), Persistent().end(), e) != Persistent().end())
            e->SweepDeadOwners(true);
}
}  // namespace

uint64_t NextConnectionId() {
    static uint64_t next = 0;
    return ++next;
}

void RegisterPersistentEvent(EventBase* e) {
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Frame::AddTeardownHook(&SweepPersistentEvents);
    }
    auto& v = Persistent();
    if (std::find(v.begin(), v.end(), e) == v.end()) v.push_back(e);
}

void UnregisterPersistentEvent(EventBase* e) {
    auto& v = Persistent();
    v.erase(std::remove(v.begin(), v.end(), e), v.end());
}

void LogDeadOwner(std::string_view eventName, std::string_view what, bool atTeardown) {
    Log::Error("event '{}': handler of destroyed object '{}' was never removed; dropped{}", eventName,
               what.empty() ? "?" : what, atTeardown ? " at scene teardown" : "");
}

void LogDepthRefused(std::string_view eventName, int limit) {
    Log::Error("event '{}': raise nested more than {} deep refused (a handler keeps raising it)", eventName, limit);
}

}  // namespace Engine::Detail
