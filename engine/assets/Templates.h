#pragma once
// Templates by resource path ("Prefabs/UI/SceneManager"): inactive node trees, never updated,
// built on first use by the builder registered for the path and kept for the run. Clone() copies
// one into the live tree; its components can also be read directly without cloning.
#include <functional>
#include <string>
#include <string_view>

namespace Engine {
class Node;

namespace Templates {
// The builder fills the template root (named after the path's last segment).
using Builder = std::function<void(Node& root)>;
void Register(std::string path, Builder builder);  // a second registration replaces the first
bool Contains(std::string_view path);
// The template root, or null for an unknown path (the caller decides whether that is an error)
// and for a builder that threw (logged).
Node* Get(std::string_view path);
}  // namespace Templates

}  // namespace Engine
