#pragma once
// Sound clips by name. A name is looked up, in order, in the drop-in folder of recorded files
// (assets/sounds/files/NAME.ogg or NAME.wav) and in the folder the build writes the generated
// sounds to (BUILD/sounds/NAME.wav); a recorded file therefore wins over its recipe. Clips are
// loaded once and kept for the run. A missing or broken file gives one warning naming the file and
// a null clip, which plays as silence.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Clip;

namespace Clips {
const Clip* Get(std::string_view name);
// Folders searched in order (each for NAME.ogg, then NAME.wav). Changing them forgets the name
// lookups; clips already handed out stay valid.
void SetSearchPaths(std::vector<std::string> folders);
const std::vector<std::string>& SearchPaths();
std::vector<std::string> DefaultSearchPaths();
// A clip made in memory (tests, tools) under a name; later Get(name) returns it.
const Clip* Add(std::shared_ptr<Clip> clip);
// Forget which names failed, so they are looked up (and reported) again.
void ForgetFailures();
// Starts reading and decoding the sound folders' WAV files on another thread (where the platform
// has threads), so a program can open its window meanwhile; Get then takes them by name with the
// same result as without it.
void Prefetch();
// Lets go of read-ahead sounds nobody asked for (they are read again if asked for later).
void DropPrefetched();
}  // namespace Clips

}  // namespace Engine
