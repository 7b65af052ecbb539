#pragma once

namespace Characters::Common {
class Character;
}

namespace Items::SkillEffects {

// Something that, once applied to a character, reacts to that character's events.
class ISkillEffect {
public:
    virtual ~ISkillEffect() = default;
    virtual void ApplyEffect(Characters::Common::Character* owner) = 0;
    virtual void RemoveEffect(Characters::Common::Character* owner) = 0;
    // Raises the chances of the effect (a second copy of the same buff card).
    virtual void PowerUpEffect() = 0;
};

}  // namespace Items::SkillEffects
