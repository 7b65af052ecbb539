/*
 * Sends each log line to the live captures and stderr, or into a sink when the calling thread has
 * one. Captures enter and leave a shared list that Write walks, and Replay passes kept lines back
 * through Write. With BF_SHIPPING defined, lines that are not deferred are dropped.
 */
#include "log/Log.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

namespace {
// Every live capture sees every line, so a helper's capture never hides lines from a test's own.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
bool& EchoOn() {
    static bool on = true;
    return on;
}
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

// One pointer per thread, so deferring on one leaves the others writing directly. It does not own
// the sink, which must live until the pointer is replaced.
thread_local Log::Deferred* t_deferred = nullptr;
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) {
    if (t_deferred) {
        t_deferred->lines.emplace_back(level, std::string(text));
        return;
    }
#ifdef BF_SHIPPING
    (void)level;
    (void)text;
#else
    for (LogCapture* c : Captures()) c->_lines.emplace_back(level, std::string(text));
    if (EchoOn()) {
        // The length is passed because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
    }
#endif
}
void SetEcho(bool on) { EchoOn() = on; }

void DeferOnThisThread(Deferred* sink) { t_deferred = sink; }

void Deferred::Replay() {
    // Moved out first, because Write would append to lines during the loop if this object were
    // still the thread's sink.
    auto kept = std::move(lines);
    lines.clear();
    for (const auto& [level, text] : kept) Write(level, text);
}
}  // namespace Log

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& v = Captures();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [level](const auto& l) { return l.first == level; }));
}
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [text](const auto& l) { return l.second.find(text) != std::string::npos; });
}

}  // namespace Engine
