#include "assets/Templates.h"

#include <map>

#include "core/Core.h"
#include "core/ErrorBoundary.h"
#include "log/Log.h"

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
}  // namespace

void Register(std::string path, Builder builder) {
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
