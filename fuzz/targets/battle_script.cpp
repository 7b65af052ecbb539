// Battle scripts (written by hand for tests and balance runs, and the format resumed battles
// extend): parsed and checked against a deck; a refusal must name the file.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Manager/BattleScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Fuzz::Quiet(), true);
    (void)ready;
    static const std::vector<std::string> deck{"Baker_A1", "Lobber_A1", "Bard_A1", "Gambler_A1", "Raptor_A1"};
    Manager::BattleScript script;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (Manager::BattleScript::Parse(text, "fuzz.json", deck, script, error)) {
        double last = 0;
        for (const auto& a : script.actions) {
            if (!(a.at >= last)) std::abort();  // the checks promise times in order
            last = a.at;
        }
        if (!(script.duration >= 0 && script.duration <= Manager::BattleScript::MaxDuration)) std::abort();
    } else if (error.find("fuzz.json") == std::string::npos) {
        std::abort();
    }
    return 0;
}
