#pragma once
// The number that rises from a character when it is hit: the side's colour (real damage lighter),
// a small jitter so numbers of quick hits do not stack, the damage rounded half to even, and the
// critical-hit icon in front of it. The floating itself (rise, fade, pooling) is the engine's
// floating number; this is called on the battle's damage-number template.
#include <array>
#include <string>

#include "Characters/Common/AttackInfo.h"
#include "Characters/Common/CharacterType.h"
#include "random/Random.h"
#include "text/FloatingNumber.h"

namespace Commons::CustomComponent {

class DamageText : public Engine::FloatingNumber {
    BF_COMPONENT(DamageText)
public:
    static constexpr Engine::Color EnemyDamageColor{1, 0.4f, 0.25f, 1};
    static constexpr Engine::Color AllyDamageColor{0.9f, 0.9f, 0, 1};
    static constexpr Engine::Color EnemyRealDamageColor{1, 1, 1, 1};
    static constexpr Engine::Color AllyRealDamageColor{1, 1, 0.8f, 1};
    static constexpr float RandomOffset = 0.25f;
    static constexpr const char* CritIconName = "crit_icon";

    // A victim that is neither an ally nor an enemy is std::out_of_range("victimType").
    DamageText* Spawn(Characters::Common::CharacterType victimType, Engine::Vec2 startPosition,
                      const Characters::Common::AttackInfo& attackInfo);

    static const Engine::Color& ColorFor(Characters::Common::CharacterType victimType, bool isRealDamage);
    // "#RRGGBB": each channel × 255 truncated and clamped to 0..255 (NaN and +inf give 0); alpha ignored.
    static std::string ColorToHex(Engine::Color color);
    // The sprite tag of the critical-hit icon tinted `color`, as the text renderer reads it.
    static std::string CritTag(Engine::Color color);
    // Rounded to the nearest whole number, halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
    static double RoundHalfEven(double value);

    // The jitter has a stream of its own: numbers are shown or not by a setting, and a setting
    // must not shift the battle's random draws (a seed has to replay the same battle).
    static void SeedJitter(uint64_t seed) { Jitter().Seed(seed); }

    // The battle's template: world text in the outline style, drawn above the characters. Without
    // a parent it is a template root made once for the run and handed out again.
    static DamageText* BuildTemplate(Engine::Node* parent);

    static constexpr float FontSize = 0.7f;        // world units: about 25 px on a phone held sideways
    static constexpr float OutlineOffset = 0.05f;  // the dark copies behind the number

    // Keeps the dark outline copies in step with the number (text and fade).
    void Update() override;

private:
    static Engine::Pcg32& Jitter();
    // The four possible crit tags, made once.
    static const std::string& CachedCritTag(Characters::Common::CharacterType victimType, bool isRealDamage);
};

}  // namespace Commons::CustomComponent
