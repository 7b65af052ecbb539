#include "Core/ToolKits/Probability.h"

#include <cmath>
#include <limits>

#include "random/Random.h"

namespace Core::ToolKits {

Probability::Probability(float probability, std::string sourceName, Engine::Random::Stream stream)
    : _sourceName(std::move(sourceName)), _stream(stream) {
    _original = probability;
    SetChance(probability);
    _attempts = 0;
}

void Probability::SetChance(float probability) {
    _value = probability;
    _increase = probability * 0.01f;
    // The integer part of 2 / chance, saturating: a chance of 0 gives an unbounded count (and
    // never triggers, its bonus being 0); a negative or NaN chance counts no misses.
    // Single precision on purpose: 2 / 0.05f must give 40, as authored, not 39.999.
    float cap = 2.0f / probability;
    if (!(cap >= 0)) _maxAttempts = 0;
    else if (cap >= 2147483520.0f) _maxAttempts = std::numeric_limits<int>::max();
    else _maxAttempts = static_cast<int>(cap);
}

Probability& Probability::ResetProbability(float probability) {
    SetChance(probability);
    return *this;
}

bool Probability::IsTrigger() {
    if (_attempts > _maxAttempts) _attempts = _maxAttempts;
    float threshold = _value + _increase * static_cast<float>(_attempts);
    bool hit = Engine::Random::Unit(_stream) < threshold;
    if (hit) _attempts = 0;
    else if (_attempts < _maxAttempts) ++_attempts;  // +1 clamped to [0, max]
    return hit;
}

}  // namespace Core::ToolKits
