#include <SDL.h>

#include <string>

#include "prefs/Prefs.h"

namespace Engine::Backend {
std::string PreferenceDirectory() {
    // SDL creates the folder when it is missing.
    char* path = SDL_GetPrefPath("breadfront", "breadfront");
    if (!path) return {};
    std::string out(path);
    SDL_free(path);
    return out;
}
}  // namespace Engine::Backend
