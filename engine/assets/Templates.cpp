#include "assets/Templates.h"

#include <filesystem>
#include <map>

#include "assets/Assets.h"
#include "core/Core.h"
#include "core/ErrorBoundary.h"
#include "log/Log.h"
#include "scenes/Scenes.h"

namespace Engine::Templates {
namespace {
struct Entry {
    Builder builder;
    Handle<Node> root;  // empty until built, and again after a program reset destroyed it
};
std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}
// A scene's preload list names templates (built now, so the scene's first frame does not pay for
// them) and data files or folders (checked to exist).
void Preload(const std::string& item) {
    if (Contains(item)) {
        Get(item);
        return;
    }
    if (Assets::ReadFile(item) || Assets::ReadFile(Assets::Detail::NormalisePath(item))) return;
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(Assets::Root()) / item, ec)) return;
    Log::Warning("scene preload: '{}' is neither a registered template nor an asset", item);
}
}  // namespace

void Register(std::string path, Builder builder) {
    Scenes::SetPreloadHandler(&Preload);
    Entry& e = Entries()[std::move(path)];
    if (Node* old = e.root.Get()) Destroy(old);
    e.root.Reset();
    e.builder = std::move(builder);
}

bool Contains(std::string_view path) { return Entries().find(path) != Entries().end(); }

Node* Get(std::string_view path) {
    auto it = Entries().find(path);
    if (it == Entries().end()) return nullptr;
    Entry& e = it->second;
    if (Node* n = e.root.Get()) return n;
    if (!e.builder) return nullptr;
    std::string name(path);
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    Node* root = Node::CreateTemplateRoot(name);
    bool ok = GuardedCall(root, "template builder", [&] { e.builder(*root); });
    if (!ok) {
        Log::Error("template '{}': builder failed, no template", path);
        Destroy(root);
        return nullptr;
    }
    e.root = Handle<Node>(root);
    return root;
}

}  // namespace Engine::Templates
