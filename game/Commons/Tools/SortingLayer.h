#pragma once
// Names of the draw layers, back to front.
#include <string_view>

namespace Commons::Tools {

class SortingLayer {
public:
    static constexpr std::string_view Hide = "Hide";
    static constexpr std::string_view Background = "Background";
    static constexpr std::string_view Shadow = "Shadow";
    static constexpr std::string_view Character = "Character";
    static constexpr std::string_view Foreground = "Foreground";
    static constexpr std::string_view UI = "UI";
};

}  // namespace Commons::Tools
