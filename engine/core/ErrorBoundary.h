#pragma once
// Every call from the engine into game code goes through GuardedCall: an escaping exception is
// logged with the node path and the frame goes on, so one faulty component cannot stop the game.
// Tests set Config::rethrowGameErrors to see the exception itself.
#include <exception>
#include <string_view>
#include <utility>

#include "core/Config.h"

namespace Engine {
class Node;
namespace Detail {
void ReportGameError(const Node* context, std::string_view what, const char* message);
}

// Returns false when the call threw (and the error was logged).
template <class F>
bool GuardedCall(const Node* context, std::string_view what, F&& fn) {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (const std::exception& e) {
        if (Config::rethrowGameErrors) throw;
        Detail::ReportGameError(context, what, e.what());
    } catch (...) {
        if (Config::rethrowGameErrors) throw;
        Detail::ReportGameError(context, what, "unknown exception");
    }
    return false;
}
}  // namespace Engine
