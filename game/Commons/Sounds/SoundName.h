#pragma once
#include <cstdint>

namespace Commons::Sounds {

// Sounds played by name: effects from 0, music from 10000, voices from 20000. The data sets map
// these values to sound groups.
enum class SoundName : int32_t {
    SFX_card_selected = 0,
    SFX_card_cancel = 1,
    SFX_card_fly = 2,
    SFX_cell_click = 3,
    SFX_ui_click = 4,
    SFX_pop_in = 5,
    SFX_pop_out = 6,
    SFX_ui_enter_portal = 7,
    SFX_ui_click_2 = 8,
    SFX_mouse_hover = 9,
    SFX_mouse_exit = 10,
    SFX_door_open = 11,
    SFX_door_close = 12,
    SFX_step_run_dirty = 13,
    SFX_step_walk_dirty = 14,
    SFX_gas_explosion_short = 15,
    SFX_fall_ground = 16,
    Music_lounge_room = 10000,
    Music_garden_theme = 10001,
    Music_crime_death = 10002,
    Voice_RoomHostGuestDialogue_0 = 20000,
    Voice_RoomHostGuestDialogue_1 = 20001,
};

constexpr bool IsSoundName(int32_t v) {
    return (v >= 0 && v <= 16) || (v >= 10000 && v <= 10002) || v == 20000 || v == 20001;
}

}  // namespace Commons::Sounds
