#pragma once
// Draw layers by name, back to front. The built-in set is registered on first use:
// "Hide", "Background", "Shadow", "Character", "Foreground", "UI". Items on "Hide" are not drawn
// (their nodes keep running and stay clickable).
#include <string>
#include <string_view>
#include <vector>

namespace Engine::DrawLayers {
// Adds a layer in front of every existing one; an existing name keeps its place. Returns its index.
int Register(std::string_view name);
// Index (back to front) of a layer; an unknown name logs an error once and gives "Background"'s.
int Index(std::string_view name);
int Find(std::string_view name);          // -1 when unknown, no log
const std::string& Name(int index);        // "" for an unknown index
int HideIndex();
const std::vector<std::string>& All();
}  // namespace Engine::DrawLayers
