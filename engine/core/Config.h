#pragma once
// Process-wide engine switches.
namespace Engine::Config {
// When true (the test harness sets it), an exception escaping game code is rethrown instead of
// being logged, so a test fails at the fault instead of somewhere later.
inline bool rethrowGameErrors = false;
}  // namespace Engine::Config
