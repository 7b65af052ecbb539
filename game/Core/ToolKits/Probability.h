#pragma once
// A chance that grows after every miss and falls back on a hit: each miss adds 1 % of the chance,
// up to 2 / chance misses, so a rare drop or voice line does not stay away for ever.
#include <string>

#include "random/Random.h"

namespace Core::ToolKits {

class Probability {
public:
    // Drops and other battle chances draw from the battle stream; voice and sound chances pass
    // the presentation stream, so whether a line is heard never shifts the battle.
    Probability(float probability, std::string sourceName,
                Engine::Random::Stream stream = Engine::Random::Stream::Battle);

    // Changes the chance; misses counted so far stay, and so does Original.
    Probability& ResetProbability(float probability);
    bool IsTrigger();

    float Original() const { return _original; }
    float Value() const { return _value; }
    int Attempts() const { return _attempts; }
    int MaxAttempts() const { return _maxAttempts; }
    const std::string& SourceName() const { return _sourceName; }
    Engine::Random::Stream Stream() const { return _stream; }

private:
    void SetChance(float probability);

    std::string _sourceName;
    int _attempts = 0;
    int _maxAttempts = 0;
    float _increase = 0;
    float _original = 0;
    float _value = 0;
    Engine::Random::Stream _stream = Engine::Random::Stream::Battle;
};

}  // namespace Core::ToolKits
