/*
 * The parts of events that do not depend on the argument types: connection ids, the list of
 * persistent events, their log messages and the recycling of registration memory. Marking an event
 * persistent puts it on the list, and the teardown hook then has each listed event drop handlers
 * of dead owners.
 */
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
    // The copy may hold an event that left the list during an earlier sweep, so each pointer is
    // looked up again before it is used.
    for (EventBase* e : events)
        if (std::find(Persistent().begin(), Persistent().end(), e) != Persistent().end())
            e->SweepDeadOwners(true);
}
}  // namespace

uint64_t NextConnectionId() {
    static uint64_t next = 0;
    // Counts from 1, because id 0 means an empty Connection.
    return ++next;
}

void RegisterPersistentEvent(EventBase* e) {
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // The default stage is AfterFree, so the sweep runs once the scene's nodes are gone.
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

namespace {
// The link is written into the freed block itself, so the list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};
// A handful of sizes at most (every registration holds a std::function of the same size).
constexpr int kRegistrationSizes = 4;
thread_local FreeBlock* freeRegistrations[kRegistrationSizes] = {};
thread_local size_t registrationSizes[kRegistrationSizes] = {};
// Finds the list for a size; 0 marks an unused entry, which is claimed only when add is true.
int SizeSlot(size_t size, bool add) {
    for (int i = 0; i < kRegistrationSizes; ++i) {
        if (registrationSizes[i] == size) return i;
        if (registrationSizes[i] == 0) {
            if (!add) return -1;
            registrationSizes[i] = size;
            return i;
        }
    }
    return -1;
}
}  // namespace

void* AllocRegistration(size_t size) {
    // No entry is claimed here: a size without one has no freed blocks to reuse.
    const int slot = SizeSlot(size, false);
    if (slot >= 0 && freeRegistrations[slot]) {
        FreeBlock* f = freeRegistrations[slot];
        freeRegistrations[slot] = f->next;
        return f;
    }
    return ::operator new(size);
}

void FreeRegistration(void* p, size_t size) {
    if (!p) return;
    // A block too small for the link, or of a fifth distinct size, goes back to the heap.
    const int slot = size >= sizeof(FreeBlock) ? SizeSlot(size, true) : -1;
    if (slot < 0) return ::operator delete(p);
    auto* f = static_cast<FreeBlock*>(p);
    f->next = freeRegistrations[slot];
    freeRegistrations[slot] = f;
}

void LogDepthRefused(std::string_view eventName, int limit) {
    Log::Error("event '{}': raise nested more than {} deep refused (a handler keeps raising it)", eventName, limit);
}

}  // namespace Engine::Detail
