#pragma once
// Stored settings by key: one JSON object of ints and floats. Writes only mark the store dirty; the
// file is written at the end of the frame (temporary file, then rename), so a crash mid-write never
// leaves a half file behind. A missing or broken file gives defaults with one warning, and the next
// save writes a good file again. Range checks of the values are the caller's business.
#include <string>
#include <string_view>

namespace Engine::Prefs {

int ReadInt(std::string_view key, int def = 0);        // type mismatch: def, with a warning
float ReadFloat(std::string_view key, float def = 0);  // integers read as floats too
void WriteInt(std::string_view key, int value);
void WriteFloat(std::string_view key, float value);    // NaN and infinities are refused
bool Contains(std::string_view key);
void DeleteKey(std::string_view key);

// Storage. Unless chosen, the first use picks the default file in a windowed run and memory only
// when headless (tests, --headless): then nothing touches the disk.
void UseMemory();
void UseFile(std::string path);   // loads it now; later saves go there
void UseDefaultFile();            // desktop: prefs.json in the platform's preference folder
std::string FilePath();           // empty in memory mode
bool IsDirty();
bool Flush();                     // writes now if dirty; false when writing failed (logged)
// The browser keeps the preference folder in its own storage, copied there every few seconds:
// after writing a file that must survive the page being closed, ask for the copy now. Elsewhere
// files are on the disk already and this does nothing.
void PersistFolder();

}  // namespace Engine::Prefs

namespace Engine::Backend {
// The per-user folder for settings (with a trailing slash), empty when there is none.
std::string PreferenceDirectory();
}  // namespace Engine::Backend
