#pragma once
// Diagnostic log with three levels. Text is UTF-8 (mostly Chinese). Tests capture it in memory
// (LogCapture) so "logged, with a neutral result" can be asserted.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

namespace Log {
void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }
// stderr echo (on in debug builds and the desktop game; tests turn it off while capturing).
void SetEcho(bool on);

// Lines written on a loading thread are kept instead of written: the captures and the echo belong
// to the main thread, and a report from work done ahead should read as if the work had been done
// where its result is taken. Set on the loading thread for as long as it logs; Replay writes the
// kept lines in order, on the thread that calls it.
struct Deferred {
    std::vector<std::pair<LogLevel, std::string>> lines;
    void Replay();
};
void DeferOnThisThread(Deferred* sink);  // null: write again
}  // namespace Log

// Collects every log line written while it lives (nested captures each see all lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    int Count(LogLevel level) const;
    bool Contains(std::string_view text) const;  // any level
    const std::vector<std::pair<LogLevel, std::string>>& Lines() const { return _lines; }
    void Clear() { _lines.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<std::pair<LogLevel, std::string>> _lines;
};

}  // namespace Engine
