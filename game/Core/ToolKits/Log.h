#pragma once
// The game's diagnostic log: information, warning and error. It never reaches the player; the
// engine decides where the lines go (stderr while developing, memory in tests, nowhere shipped).
#include <fmt/format.h>

#include <string_view>

#include "log/Log.h"

namespace Core::ToolKits {

class Log {
public:
    static void Info(std::string_view text) { Engine::Log::Info(text); }
    static void Warning(std::string_view text) { Engine::Log::Warning(text); }
    static void Error(std::string_view text) { Engine::Log::Error(text); }

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) { Engine::Log::Info(f, std::forward<A>(a)...); }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) { Engine::Log::Warning(f, std::forward<A>(a)...); }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) { Engine::Log::Error(f, std::forward<A>(a)...); }
};

}  // namespace Core::ToolKits
