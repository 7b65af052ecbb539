/*
 * Pairs a sound name with the sound group belonging to it.
 */
#pragma once
#include "Commons/Sounds/SoundGroup.h"
#include "Commons/Sounds/SoundName.h"

namespace Commons::Sounds {

struct SoundMapping {
    SoundName name = SoundName::SFX_card_selected;
    SoundGroup sounds;
};

}  // namespace Commons::Sounds
