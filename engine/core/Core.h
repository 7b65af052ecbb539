#pragma once
// The object model every other facility and the whole game stand on: a tree of nodes carrying
// components, generation-checked handles, the component life cycle, template clones and deferred
// destruction. The implementation lives beside this header; later facilities (routines, tweens,
// physics, rendering) hook into it without the core knowing them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Math.h"

namespace Engine {

class Object;
class Node;
class Component;
struct PointerEvent;  // defined by the interface system
class Routine;        // engine/routines
class RoutineHandle;

// ---- handles ------------------------------------------------------------------------------------
// Every Node and Component owns a slot in one global table; destroying the object bumps the slot's
// generation, so a handle kept across frames reads as empty afterwards instead of dangling.
namespace Detail {
Object* ResolveSlot(uint32_t slot, uint32_t generation);
// Remaps handles inside a template while it is cloned: every handle copy-constructed while a clone
// copies its components is recorded, then redirected into the copy if it pointed inside the
// template. Outside a clone this is one predictable branch.
extern bool cloneRecording;
void RecordHandleCopy(void* handleAddress);
inline void NoteHandleCopy(void* handleAddress) {
    if (cloneRecording) RecordHandleCopy(handleAddress);
}
// Bumped by every change that moves, re-parents, re-layers, (de)activates, enables or destroys
// anything: the nodes' cached world transforms compare it.
inline uint64_t treeVersion = 1;
// Every plain move takes the next stamp (Node::MoveStamp).
inline uint64_t moveCounter = 1;
// The collider cache (physics) keeps the world shapes of the colliders that count, and is told of
// exactly the nodes carrying a collider (Component::ColliderMark) whose shapes or standing may have
// changed: moved (the node or an ancestor), (de)activated, enabled or disabled, re-layered,
// destroyed, or given a collider. It queues them and brings them up to date at the next query of
// their layer, so its cost follows the changes, not the number of colliders. Null until the first
// collider exists.
inline void (*colliderNodeChanged)(Node& node) = nullptr;
// The moveCounter value at the collider cache's last query: a node whose subtree was reported after
// it (Node::_moveReported) has all its colliders queued still, so another move before the next
// query does not walk it again (an animated chain of nodes, set parent first, walks each subtree
// once per query, not once per set).
inline uint64_t moveSeen = 0;
}  // namespace Detail

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object);  // empty for null
    Handle(const Handle& o) : _slot(o._slot), _gen(o._gen) { Detail::NoteHandleCopy(this); }
    Handle& operator=(const Handle& o) { _slot = o._slot; _gen = o._gen; return *this; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& o) : Handle(o.Get()) {}

    T* Get() const;
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { _slot = 0; _gen = 0; }
    // Two handles are equal when they were issued for the same object life (both empty counts too).
    bool operator==(const Handle& o) const { return (!*this && !o) || (_slot == o._slot && _gen == o._gen); }
    uint32_t Slot() const { return _slot; }
    uint32_t Generation() const { return _gen; }
    void SetRaw(uint32_t slot, uint32_t gen) { _slot = slot; _gen = gen; }

private:
    uint32_t _slot = 0;
    uint32_t _gen = 0;
};
// Fields of components that point at other objects are kept as Ref: when a template is cloned,
// refs that point inside the template are remapped into the copy.
template <class T>
using Ref = Handle<T>;

// ---- objects ------------------------------------------------------------------------------------
class Object {
public:
    Object();
    Object(const Object&);             // a copy gets its own slot
    Object& operator=(const Object&) = delete;
    virtual ~Object();
    // The two kinds a handle resolves to most: a virtual call is far cheaper than a dynamic_cast
    // (which walks the type's bases and compares their names), and handles are read everywhere.
    virtual Node* AsNode() { return nullptr; }
    virtual Component* AsComponent() { return nullptr; }
    uint32_t Slot() const { return _slot; }
    uint32_t Generation() const { return _gen; }
    bool IsDestroyed() const { return _destroyRequested; }

private:
    friend class Node;
    friend class Component;
    friend struct CoreAccess;
    friend struct CoreAccessImpl;
    friend struct CloneBuilder;
    uint32_t _slot = 0;
    uint32_t _gen = 0;
    bool _destroyRequested = false;
};

// ---- components ---------------------------------------------------------------------------------
// Clone support: every concrete component puts BF_COMPONENT(ClassName) in its body. It gives the
// stable type name (pool keys) and a copy through the copy constructor (template clones).
#define BF_COMPONENT(Type)                                                              \
public:                                                                                 \
    static constexpr const char* StaticTypeName() { return #Type; }                     \
    const char* TypeName() const override { return #Type; }                             \
    std::unique_ptr<::Engine::Component> CloneNew() const override {                    \
        return std::make_unique<Type>(*this);                                           \
    }                                                                                   \
                                                                                        \
private:

class Component : public Object {
public:
    Component() = default;
    Component(const Component&) = default;
    ~Component() override;

    Component* AsComponent() final { return this; }
    Node& GetNode() const { return *_node; }
    Node* NodePtr() const { return _node; }
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in the hierarchy, not destroyed.
    bool IsActiveAndEnabled() const;
    Handle<Component> GetHandle() { return Handle<Component>(this); }
    // Timed routines owned by this component (defined in engine/routines).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& h);
    void StopAllRoutines();

    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> CloneNew() const = 0;
    // Marks for kinds of component that passes look for on many nodes (see Node::MayHave); a node
    // carries the union of its components' marks, so a pass skips the nodes that cannot have one.
    enum Mark : uint32_t { DrawGroupMark = 1, ColliderMark = 2 };
    virtual uint32_t Marks() const { return 0; }

    // Hooks, all optional. See the frame order: OnCreate once after the whole (cloned) tree exists,
    // OnActivate/OnDeactivate on every transition, Start once before the first Update.
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void PostUpdate() {}
    virtual void OnPointer(const PointerEvent&) {}
    virtual void OnDestroying() {}

    // Lifecycle bookkeeping read by the frame loop.
    bool HasStarted() const { return _started; }

private:
    friend class Node;
    friend struct CoreAccess;
    friend struct CoreAccessImpl;
    friend struct CloneBuilder;
    Node* _node = nullptr;
    bool _enabled = true;
    bool _started = false;
    bool _created = false;
    bool _activeCalled = false;     // OnActivate ran without a matching OnDeactivate
    bool _startQueued = false;      // waiting in the start flush queue
    bool _destroyHooksRan = false;  // OnDestroying already called
    uint64_t _updateOrder = 0;      // first-activation order, for stable Update order
};

// ---- nodes --------------------------------------------------------------------------------------
class Node : public Object {
public:
    ~Node() override;
    Node* AsNode() final { return this; }

    // Creation. Roots belong to the current scene unless made persistent.
    static Node* CreateRoot(std::string name);
    // A template root lives outside every scene: it and everything below it are never active, never
    // updated and run no hooks; Clone copies it into the live tree. Freed only by Destroy or reset.
    static Node* CreateTemplateRoot(std::string name);
    bool IsTemplate() const { return _isTemplate; }
    Node* CreateChild(std::string name);  // takes this node's layer (and template status)

    const std::string& Name() const { return _name; }
    // Into the name's own buffer: a pooled object renamed on each use keeps its room.
    void SetName(std::string_view name) { _name.assign(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    int Layer() const { return _layer; }  // 0..31
    void SetLayer(int layer);

    // Hierarchy.
    Node* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    Node* ChildAt(size_t i) const { return i < _children.size() ? _children[i] : nullptr; }
    Node* Child(std::string_view name) const;      // direct child by name, first match
    Node* FindPath(std::string_view path) const;   // "A/B/C" below this node
    int Index() const;                              // sibling index
    void SetIndex(int index);                       // clamped to the sibling range
    void SetParent(Node* parent, bool keepWorld = true);  // null makes it a root of the current scene
    std::string Path() const;                      // "Root/A/B", for diagnostics

    // Activation.
    void Activate(bool active);
    bool ActiveFlag() const { return _activeSelf; }
    bool IsActive() const { return _activeInHierarchy && !_destroyRequested; }
    // Changes every time the node leaves the active hierarchy and when it is destroyed. Tweens and
    // routines linked to the node remember it and die when it changes.
    uint32_t LifeEpoch() const { return _lifeEpoch; }

    // Transform (rotation about z only, in degrees).
    Vec3 LocalPosition() const { return _localPos; }
    void SetLocalPosition(Vec3 p);
    float LocalRotation() const { return _localRot; }
    void SetLocalRotation(float degrees);
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s);
    Vec3 Position() const;               // world
    void SetPosition(Vec3 p);            // world
    float Rotation() const;              // world z rotation
    void SetRotation(float degrees);     // world
    Vec3 WorldScale() const;             // lossy (componentwise product up the chain)
    void Translate(Vec3 delta);          // in world space
    Vec3 LocalToWorld(Vec3 p) const;
    Vec3 WorldToLocal(Vec3 p) const;
    // Stamp of the last plain move of this node or an ancestor (see Detail::moveCounter), for
    // diagnostics: walks up the parents.
    uint64_t MoveStamp() const;

    // Components.
    template <class T, class... A> T* Add(A&&... args);
    template <class T> T* GetOrAdd();
    template <class T> T* Find() const;
    template <class T> T* FindBelow(bool includeInactive = false) const;   // pre-order, self first
    template <class T> void FindAllBelow(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* FindAbove() const;                              // self, then ancestors
    size_t ComponentCount() const { return _components.size(); }
    // False when no component ever attached here carries the mark (true may still find none: a
    // component destroyed since keeps its mark on the node).
    bool MayHave(Component::Mark mark) const { return (_marks & mark) != 0; }
    Component* ComponentAt(size_t i) const { return _components[i].get(); }

    // Lifetime.
    void MakePersistent();               // roots only: survives scene loads
    bool IsPersistent() const;
    Handle<Node> GetHandle() { return Handle<Node>(this); }

private:
    friend struct CoreAccess;
    friend struct CoreAccessImpl;
    friend struct CloneBuilder;
    friend Handle<Node> Clone(const Node&, Node*, std::string);
    Node() = default;
    Component* AddComponent(std::unique_ptr<Component> c);
    void MarkMoved();
    void NoteMarksBelow(uint32_t marks);  // this node and its ancestors may now carry them below
    void ReportColliderChange() {
        if ((_marks & Component::ColliderMark) && Detail::colliderNodeChanged) Detail::colliderNodeChanged(*this);
    }

    std::string _name;
    std::string _tag;
    int _layer = 0;
    Node* _parent = nullptr;
    std::vector<Node*> _children;                      // owned (freed at the frame's end)
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _persistent = false;
    bool _isTemplate = false;
    uint32_t _lifeEpoch = 0;
    uint64_t _serial = 0;   // creation order, for scene teardown
    Vec3 _localPos{};
    float _localRot = 0;
    Vec3 _localScale{1, 1, 1};
    uint64_t _moved = 0;          // stamp of the last plain move of this node itself
    uint64_t _moveReported = 0;   // moveCounter when a move last reported this subtree's colliders
    uint32_t _marks = 0;          // union of the attached components' Marks()
    uint32_t _marksBelow = 0;     // union of _marks at and below this node, ever (never cleared)

    // World transform, valid while Detail::treeVersion is unchanged: the render, pointer and
    // physics passes read it for many nodes without anything moving in between.
    struct WorldCache {
        uint64_t version = 0;
        float m00 = 1, m01 = 0, m10 = 0, m11 = 1;  // 2x2 linear part (rotation and scale)
        Vec3 t{};                                 // world position
        float zScale = 1;
        float rotation = 0;
        Vec3 scale{1, 1, 1};
    };
    mutable WorldCache _world;
    const WorldCache& World() const;
};

// Deep copy of a node tree with all components; handles that point inside the template are
// remapped into the copy. OnCreate runs (pre-order) once the whole copy exists, then OnActivate
// for the active part. Parent null makes the copy a root of the current scene.
Handle<Node> Clone(const Node& tmpl, Node* parent, std::string name = {});
// Deferred destruction: at once no more updates, pointer events, routines or linked tweens; at the
// frame's end OnDestroying (children first), then handles read as empty. Safe to call twice.
void Destroy(Node* node);
void Destroy(Component* component);
// The current scene's roots first, then the persistent roots; depth-first by name. Inactive nodes
// are found too; nodes waiting for destruction are not.
Node* FindNode(std::string_view name);
// Roots of the current scene and the persistent roots, in their sibling order.
const std::vector<Node*>& SceneRoots();
const std::vector<Node*>& PersistentRoots();

// A static handle to a service (the game's `Instance` pattern): reads as empty once destroyed.
template <class T>
class Instance {
public:
    static T* Get() { return _h.Get(); }
    static void Set(T* t) { _h = Handle<T>(t); }
    static void ClearIf(T* t) { if (_h.Get() == t) _h.Reset(); }
private:
    static inline Handle<T> _h;
};

// ---- template implementations -------------------------------------------------------------------
template <class T>
Handle<T>::Handle(T* object) {
    if (object) { _slot = object->Slot(); _gen = object->Generation(); }
}
template <class T>
T* Handle<T>::Get() const {
    if (_slot == 0) return nullptr;
    Object* o = Detail::ResolveSlot(_slot, _gen);
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, Node>) return o->AsNode();
    else if constexpr (std::is_same_v<T, Component>) return o->AsComponent();
    else if constexpr (std::is_base_of_v<Component, T>) {
        Component* c = o->AsComponent();
        if (!c) return nullptr;
        // A final class has no subclasses, so its exact type decides, without a dynamic_cast.
        if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    } else return dynamic_cast<T*>(o);
}

template <class T, class... A>
T* Node::Add(A&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
}
template <class T>
T* Node::GetOrAdd() { if (T* t = Find<T>()) return t; return Add<T>(); }
template <class T>
T* Node::Find() const {
    for (auto& c : _components)
        if (!c->IsDestroyed()) {
            if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
                // The render pass asks every drawable's ancestors for a draw group, node by node.
                if (typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
            } else if (T* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
    return nullptr;
}
template <class T>
T* Node::FindBelow(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && !_isTemplate) return nullptr;
    if (T* t = Find<T>()) return t;
    for (Node* c : _children) {
        if (!includeInactive && !c->_activeSelf) continue;
        if (T* t = c->FindBelow<T>(includeInactive)) return t;
    }
    return nullptr;
}
template <class T>
void Node::FindAllBelow(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && !_isTemplate) return;
    for (auto& c : _components)
        if (!c->IsDestroyed())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Node* c : _children) {
        if (!includeInactive && !c->_activeSelf) continue;
        c->FindAllBelow<T>(out, includeInactive);
    }
}
template <class T>
T* Node::FindAbove() const {
    for (const Node* n = this; n; n = n->_parent)
        if (T* t = n->Find<T>()) return t;
    return nullptr;
}

}  // namespace Engine
