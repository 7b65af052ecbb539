// Battle records (the resume file: a killed game, a full disk or a curious player can leave it
// broken). A record that parses must write out and parse back to the same record, or a resumed
// battle would drift from the one that was played. The corpus writes "@GAME@" where a record
// names the version that wrote it; it is replaced by this build's version, so inputs get past the
// version check into the frames and the input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "Manager/BattleRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string version = (Fuzz::Quiet(), Manager::BattleRecord::GameVersion());
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = text.find("@GAME@"); at != std::string::npos; at = text.find("@GAME@", at + version.size()))
        text.replace(at, 6, version);
    Manager::BattleRecord record;
    std::string error;
    if (!Manager::BattleRecord::Parse(text, "fuzz.json", record, error)) {
        if (error.find("fuzz.json") == std::string::npos) std::abort();  // a refusal names the file
        return 0;
    }
    const std::string once = record.Serialize();
    Manager::BattleRecord again;
    if (!Manager::BattleRecord::Parse(once, "again.json", again, error)) {
        std::fprintf(stderr, "a parsed record does not read back: %s\n", error.c_str());
        std::abort();
    }
    if (again.Serialize() != once) {
        std::fprintf(stderr, "a parsed record reads back different\n");
        std::abort();
    }
    return 0;
}
