#pragma once
// Shared by the fuzz targets: quiet logs (a broken input is logged by design; millions of runs
// would only fill the terminal) and a scratch assets folder for loaders that read through the
// engine's file layer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "assets/Assets.h"
#include "log/Log.h"

namespace Fuzz {

inline void Quiet() { Engine::Log::SetEcho(false); }

// A folder of its own under the system's temporary folder, made once per process.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "breadfront-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        return tmpl;
    }();
    return dir;
}

// Writes `bytes` to `relative` under the scratch folder and returns the absolute path.
inline std::string WriteScratch(std::string_view relative, const uint8_t* data, size_t size) {
    const std::filesystem::path p = std::filesystem::path(ScratchDir()) / relative;
    std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) {
        std::perror("fuzz: write scratch file");
        std::abort();
    }
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return p.string();
}

}  // namespace Fuzz
