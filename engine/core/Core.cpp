/*
 * Runs the life of nodes and components: a node owns its children and components, and a
 * generation-checked slot table decides whether a handle still resolves. A component gets
 * OnCreate, then OnActivate once its node is active, then Start from a queue, after which it sits
 * in the sorted update list that the frame phases walk. Destroying only marks and queues;
 * ProcessDestroys later runs the hooks, releases the slots and frees the memory, in that order.
 * World transforms are cached against a global tree version that structural and transform changes
 * advance. All of this shares one CoreState without locks, so calls belong on one thread.
 */
#include "core/Core.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/CoreInternal.h"
#include "core/ErrorBoundary.h"
#include "log/Log.h"

namespace Engine {

// ---- state --------------------------------------------------------------------------------------
namespace {
// A free slot keeps its entry with a null object, and its generation carries over to the next
// object placed there.
struct SlotEntry {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct CoreState {
    std::vector<SlotEntry> slots = std::vector<SlotEntry>(1);  // slot 0 is the empty handle
    std::vector<uint32_t> freeSlots;
    size_t liveObjects = 0;

    std::vector<Node*> sceneRoots;
    std::vector<Node*> persistentRoots;
    std::vector<Node*> templateRoots;

    // Handles, not pointers: a component can be destroyed between being queued and its Start, and
    // its entry then simply reads as empty.
    std::vector<Handle<Component>> startQueue;
    // Raw pointers, so a component has to leave this list before its memory is freed; FreeAll and
    // TearDownList both prune it ahead of their deletes.
    std::vector<Component*> updateList;  // started components, sorted by first-activation order
    std::vector<Handle<Object>> destroyQueue;
    // The end of frame's working lists, kept so a frame that destroys something (a pool trimming
    // itself, a spent projectile) allocates nothing. A nested run uses lists of its own.
    struct DestroyLists {
        std::vector<Handle<Object>> queue;
        std::vector<Node*> nodes, batchNodes;
        std::vector<Component*> comps, batchComps;
        bool busy = false;
    } destroyLists;

    uint64_t nextUpdateOrder = 0;
    uint64_t nextSerial = 0;

    std::vector<void*> recordedHandles;
};
// Built on first use, so an object constructed by another file's static initialiser finds the
// tables ready.
CoreState& S() {
    static CoreState s;
    return s;
}

// Both layouts are two uint32 fields (slot, generation); the handle type does not matter here.
struct RawHandle {
    uint32_t slot, gen;
};
}  // namespace

// ---- handles ------------------------------------------------------------------------------------
namespace Detail {
// Raised by Clone while it copies components and put back before any OnCreate runs, so handles
// copied by hooks stay out of the list that Clone rewrites.
bool cloneRecording = false;

// An old handle fails on the generation even when its slot has been given to a new object. With
// slot 7 now at generation 4, a handle (7, 3) yields null and (7, 4) yields the object.
Object* ResolveSlot(uint32_t slot, uint32_t generation) {
    auto& slots = S().slots;
    if (slot == 0 || slot >= slots.size()) return nullptr;
    const SlotEntry& e = slots[slot];
    return e.generation == generation ? e.object : nullptr;
}

void RecordHandleCopy(void* handleAddress) { S().recordedHandles.push_back(handleAddress); }

void ReportGameError(const Node* context, std::string_view what, const char* message) {
    Log::Error("{} failed on '{}': {}", what, context ? context->Path() : std::string("<no node>"),
               message ? message : "");
}
}  // namespace Detail

namespace {
void AllocateSlot(Object& o, uint32_t& slot, uint32_t& gen) {
    CoreState& s = S();
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        // The new entry is reached by index below, not through a reference taken earlier, because
        // push_back may move the whole table.
        slot = uint32_t(s.slots.size());
        s.slots.push_back({});
    }
    s.slots[slot].object = &o;
    gen = s.slots[slot].generation;
    ++s.liveObjects;
}

// After this every handle to the object reads as empty; the memory may live on a little longer.
void ReleaseSlot(uint32_t& slot) {
    // Zeroing the caller's slot at the end makes a second call do nothing. Destruction relies on
    // this: slots are released before the memory goes, and the Object destructor then calls here
    // again.
    if (slot == 0) return;
    CoreState& s = S();
    SlotEntry& e = s.slots[slot];
    e.object = nullptr;
    if (++e.generation == 0) e.generation = 1;  // generation 0 is never issued
    s.freeSlots.push_back(slot);
    --s.liveObjects;
    slot = 0;
}
}  // namespace

// ---- objects ------------------------------------------------------------------------------------
Object::Object() { AllocateSlot(*this, _slot, _gen); }
// Ignores its source on purpose: a copy is a new object with a slot of its own, so handles to the
// source never resolve to it.
Object::Object(const Object&) { AllocateSlot(*this, _slot, _gen); }
Object::~Object() { ReleaseSlot(_slot); }

// ---- life cycle helpers -------------------------------------------------------------------------
namespace {
std::vector<Node*>* RootListOf(const Node* n);

// The call through the member pointer is still virtual, so the concrete component's override runs.
// The node and hook name go along as context for the guard.
void CallHook(Component* c, const char* what, void (Component::*hook)()) {
    GuardedCall(c->NodePtr(), what, [&] { (c->*hook)(); });
}
}  // namespace

// Holds the life cycle steps that need private fields of Node and Component, shared by the public
// methods and the frame phases below.
struct CoreAccessImpl {
    static void ReportColliderChange(Node* n) { n->ReportColliderChange(); }
    // Requiring _created keeps OnActivate from coming before OnCreate, and keeps components inside
    // a template silent, since theirs has not run.
    static bool ShouldBeLive(const Component* c) {
        const Node* n = c->_node;
        return c->_created && c->_enabled && !c->_destroyRequested && n && n->_activeInHierarchy &&
               !n->_destroyRequested;
    }

    // Brings OnActivate/OnDeactivate in line with the component's state; safe against hooks that
    // change that state again while they run.
    static void Refresh(Component* c) {
        bool live = ShouldBeLive(c);
        if (live == c->_activeCalled) return;
        // Recorded before the hook runs. If OnActivate disables its own component, the nested
        // Refresh sees live = false against a recorded true and calls OnDeactivate once; recorded
        // afterwards, that change would go unnoticed.
        c->_activeCalled = live;
        if (live) {
            // Zero means no order has been given yet. The number is kept through later
            // deactivations, so switching a component off and on does not move it in the update
            // order.
            if (c->_updateOrder == 0) c->_updateOrder = ++S().nextUpdateOrder;
            // The queued flag keeps a component that is toggled several times before the next
            // flush from being entered twice.
            if (!c->_started && !c->_startQueued) {
                c->_startQueued = true;
                S().startQueue.emplace_back(c);
            }
            CallHook(c, "OnActivate", &Component::OnActivate);
        } else {
            CallHook(c, "OnDeactivate", &Component::OnDeactivate);
        }
    }

    // A node is active only if its own switch is on and its parent is active too; a root depends
    // on its own switch alone.
    static bool WantsActive(const Node* n) {
        if (n->_destroyRequested || n->_isTemplate || !n->_activeSelf) return false;
        return n->_parent ? n->_parent->_activeInHierarchy && !n->_parent->_destroyRequested : true;
    }

    // Activation runs in pre-order, deactivation children first.
    static void RefreshActive(Node* n) {
        // A node marked for destruction keeps its current state: its components get OnDestroying,
        // not an OnDeactivate from here.
        if (n->_destroyRequested) return;
        bool want = WantsActive(n);
        if (want == n->_activeInHierarchy) return;
        ++Detail::treeVersion;
        n->ReportColliderChange();
        if (want) {
            // Set before the children are visited, because WantsActive on a child reads this flag
            // from its parent.
            n->_activeInHierarchy = true;
            for (size_t i = 0; i < n->_components.size(); ++i) {
                // A hook may have switched the node off again, and that nested call has already
                // walked the subtree, so the rest of this pass is out of date. The index loop also
                // tolerates a hook that adds components and makes the vector reallocate.
                if (!n->_activeInHierarchy) return;
                Refresh(n->_components[i].get());
            }
            for (size_t i = 0; i < n->_children.size(); ++i) {
                if (!n->_activeInHierarchy) return;
                RefreshActive(n->_children[i]);
            }
        } else {
            n->_activeInHierarchy = false;
            // Advances on deactivation and on destruction, not on activation.
            ++n->_lifeEpoch;
            for (size_t i = 0; i < n->_children.size(); ++i) {
                if (n->_activeInHierarchy) return;
                RefreshActive(n->_children[i]);
            }
            for (size_t i = 0; i < n->_components.size(); ++i) {
                if (n->_activeInHierarchy) return;
                Refresh(n->_components[i].get());
            }
        }
    }

    static void MarkDestroyed(Node* n) {
        // Stopping here is enough because everything below a marked node is marked as well:
        // CreateChild and AddComponent mark what they add to such a node, and SetParent refuses to
        // move anything under it.
        if (n->_destroyRequested) return;
        ++Detail::treeVersion;
        n->_destroyRequested = true;
        n->ReportColliderChange();
        ++n->_lifeEpoch;
        for (auto& c : n->_components) c->_destroyRequested = true;
        for (Node* child : n->_children) MarkDestroyed(child);
    }

    static void MarkComponentDestroyed(Component* c) {
        ++Detail::treeVersion;
        c->_destroyRequested = true;
        if (c->_node && (c->Marks() & Component::ColliderMark)) c->_node->ReportColliderChange();
    }

    static void RunDestroyHooks(Component* c) {
        // A component that never had OnCreate, such as one in a template, gets no OnDestroying
        // either. The flag is set before the call, so a component queued on its own and again
        // through its node, or met by a nested run, is told once.
        if (!c->_created || c->_destroyHooksRan) return;
        c->_destroyHooksRan = true;
        CallHook(c, "OnDestroying", &Component::OnDestroying);
    }

    static void ReleaseNodeSlots(Node* n) {
        for (auto& c : n->_components) ReleaseSlot(c->_slot);
        ReleaseSlot(n->_slot);
    }

    // OnDestroying for a subtree, children first. Iterates by index: hooks may create nodes.
    static void RunSubtreeHooks(Node* n) {
        for (size_t i = 0; i < n->_children.size(); ++i) RunSubtreeHooks(n->_children[i]);
        for (size_t i = 0; i < n->_components.size(); ++i) RunDestroyHooks(n->_components[i].get());
    }
    // No hooks run here, so the child list cannot change under the loop.
    static void ReleaseSubtree(Node* n) {
        for (Node* c : n->_children) ReleaseSubtree(c);
        ReleaseNodeSlots(n);
    }

    // Keeps the order of the remaining siblings. It neither frees the node nor touches its
    // subtree, whose parent pointers still lead up to it.
    static void Detach(Node* n) {
        if (n->_parent) {
            auto& v = n->_parent->_children;
            v.erase(std::remove(v.begin(), v.end(), n), v.end());
            n->_parent = nullptr;
        } else if (auto* roots = RootListOf(n)) {
            roots->erase(std::remove(roots->begin(), roots->end(), n), roots->end());
        }
    }

    static void AttachComponent(Node* n, std::unique_ptr<Component> c) {
        // CloneNew may hand over a component that carries the state of its source, so each life
        // cycle field is reset. A copy that kept a set _started flag would never be queued for
        // Start.
        c->_node = n;
        c->_started = false;
        c->_created = false;
        c->_activeCalled = false;
        c->_startQueued = false;
        c->_destroyHooksRan = false;
        c->_destroyRequested = false;
        c->_updateOrder = 0;
        ++Detail::treeVersion;
        const uint32_t marks = c->Marks();
        // The node's own marks also go into its _marksBelow, as NoteMarksBelow starts at the node
        // itself, so that field covers the node and everything under it.
        n->_marks |= marks;
        n->NoteMarksBelow(marks);
        n->_components.push_back(std::move(c));
        if (marks & Component::ColliderMark) n->ReportColliderChange();
    }

    // A move of n reaches the colliders at and below it: only the subtrees that ever held one are
    // walked, and those reported since the collider cache's last query are reported already.
    static void ReportMovedColliders(Node* n, std::vector<Node*>& stack) {
        // Works from a caller-supplied stack instead of recursion. With moveSeen at 40, a child
        // last reported at 42 is skipped, since the cache has not looked since, while one reported
        // at 38 is walked again.
        stack.clear();
        stack.push_back(n);
        while (!stack.empty()) {
            Node* m = stack.back();
            stack.pop_back();
            m->_moveReported = Detail::moveCounter;
            m->ReportColliderChange();
            for (Node* c : m->_children)
                if ((c->_marksBelow & Component::ColliderMark) && c->_moveReported <= Detail::moveSeen)
                    stack.push_back(c);
        }
    }

    // Sorted by first activation, not by Start. With orders 3, 5 and 9 in the list, a component of
    // order 7 whose Start was delayed still goes before 9.
    static void InsertStarted(Component* c) {
        auto& list = S().updateList;
        auto at = std::upper_bound(list.begin(), list.end(), c, [](const Component* a, const Component* b) {
            return a->_updateOrder < b->_updateOrder;
        });
        list.insert(at, c);
    }

    static void TearDownDown(Node* n) {
        // Slot 0 means the node had its turn already. A node older than its parent, moved under it
        // later, comes after it in the serial order; the recursion handles it ahead of the parent,
        // and its own turn then ends here.
        if (n->_slot == 0) return;
        for (size_t i = 0; i < n->_children.size(); ++i) TearDownDown(n->_children[i]);
        for (size_t i = 0; i < n->_components.size(); ++i) RunDestroyHooks(n->_components[i].get());
        ReleaseNodeSlots(n);
    }

    static void TearDownList(std::vector<Node*>& roots) {
        std::vector<Node*> taken;
        // The list is emptied before any hook runs, so roots created by a hook do not mix with
        // those being torn down.
        taken.swap(roots);
        std::vector<Node*> all;
        for (Node* r : taken) CollectPreOrder(r, all);
        // The whole set is marked before the first hook, so a hook that calls Destroy on any of
        // these nodes has no effect and nothing here enters the destroy queue.
        for (Node* n : all) MarkDestroyed(n);
        // Reverse creation order, children before parents: the services a builder made first go
        // last. Each node's handles read as empty right after its own hooks.
        std::sort(all.begin(), all.end(), [](const Node* a, const Node* b) { return a->_serial > b->_serial; });
        for (Node* n : all) TearDownDown(n);
        auto& list = S().updateList;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Component* c) { return c->_destroyRequested; }),
                   list.end());
        // Deleting the root frees its children with it, which is why only the roots are deleted
        // and not each node collected above.
        for (Node* r : taken) delete r;
    }

    static void CollectPreOrder(Node* n, std::vector<Node*>& out) {
        out.push_back(n);
        for (Node* c : n->_children) CollectPreOrder(c, out);
    }

    // Frees nodes and components whose hooks have run and whose slots are released. The update
    // list drops them first so no pass can reach freed memory.
    static void FreeAll(std::vector<Node*>& nodes, std::vector<Component*>& comps) {
        auto& list = S().updateList;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Component* c) { return c->_destroyRequested; }),
                   list.end());
        for (Component* c : comps) {
            // The components passed in belong to nodes that stay alive, so each is freed by
            // erasing the owning pointer from its node's list.
            Node* n = c->_node;
            auto& v = n->_components;
            auto it = std::find_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);  // frees it
        }
        for (Node* n : nodes) delete n;
        nodes.clear();
        comps.clear();
    }
};

namespace {
using I = CoreAccessImpl;
void CreateUncreated(const std::vector<Handle<Component>>& comps);

// Searches the lists themselves, so the answer is null for a child and also for a root whose list
// has been taken over by a running teardown.
std::vector<Node*>* RootListOf(const Node* n) {
    CoreState& s = S();
    for (auto* list : {&s.sceneRoots, &s.persistentRoots, &s.templateRoots})
        if (std::find(list->begin(), list->end(), n) != list->end()) return list;
    return nullptr;
}

const Node* RootOf(const Node* n) {
    while (n->Parent()) n = n->Parent();
    return n;
}
}  // namespace

// ---- components ---------------------------------------------------------------------------------
Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    ++Detail::treeVersion;
    _enabled = enabled;
    if (_node && (Marks() & ColliderMark)) I::ReportColliderChange(_node);
    // Refresh reads the new flag, so OnActivate or OnDeactivate has run by the time this returns,
    // provided the node's state allows it.
    if (_node) I::Refresh(this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyRequested && _node && _node->IsActive();
}

// ---- nodes --------------------------------------------------------------------------------------
Node::~Node() {
    // Frees the subtree without hooks and without leaving the parent's child list or a root list.
    // The caller takes the node out first, unless the parent or the list goes too.
    for (Node* c : _children) delete c;
    _children.clear();
    _components.clear();
}

Node* Node::CreateRoot(std::string name) {
    Node* n = new Node();
    n->_name = std::move(name);
    n->_serial = ++S().nextSerial;
    S().sceneRoots.push_back(n);
    I::RefreshActive(n);
    return n;
}

// There is no RefreshActive call, as a template is never active. Its components wait without
// OnCreate until they are cloned or their node is moved out.
Node* Node::CreateTemplateRoot(std::string name) {
    Node* n = new Node();
    n->_name = std::move(name);
    n->_serial = ++S().nextSerial;
    n->_isTemplate = true;
    S().templateRoots.push_back(n);
    return n;
}

Node* Node::CreateChild(std::string name) {
    Node* n = new Node();
    n->_name = std::move(name);
    n->_serial = ++S().nextSerial;
    n->_isTemplate = _isTemplate;
    // Copied once at creation; a later SetLayer on the parent leaves this child's layer as it is.
    n->_layer = _layer;
    n->_parent = this;
    _children.push_back(n);
    if (_destroyRequested) {
        I::MarkDestroyed(n);  // goes with its parent, hooks included
        return n;
    }
    I::RefreshActive(n);
    return n;
}

void Node::SetLayer(int layer) {
    // A layer is one bit of a 32-bit mask such as a camera's cullingMask, hence the limit of 31.
    // An out-of-range value leaves the old layer in place.
    if (layer < 0 || layer > 31) {
        Log::Error("Node '{}': layer {} out of range 0..31, kept {}", Path(), layer, _layer);
        return;
    }
    ++Detail::treeVersion;
    _layer = layer;
    ReportColliderChange();
}

// Looks at direct children and returns the first match in sibling order. Children marked for
// destruction are passed over, so a replacement with the same name is found in the same frame.
Node* Node::Child(std::string_view name) const {
    for (Node* c : _children)
        if (!c->_destroyRequested && c->_name == name) return c;
    return nullptr;
}

Node* Node::FindPath(std::string_view path) const {
    const Node* n = this;
    if (path.empty()) return nullptr;
    while (!path.empty() && n) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // An empty part stays on the current node, so \"a//b\" and \"a/b/\" both reach b under a,
        // and \"/\" alone returns the starting node. A missing part makes n null and ends the
        // loop.
        n = part.empty() ? n : n->Child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(n);
}

// Returns 0 both for the first sibling and for a node found in no list.
int Node::Index() const {
    const std::vector<Node*>* list = _parent ? &_parent->_children : RootListOf(this);
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : int(it - list->begin());
}

void Node::SetIndex(int index) {
    std::vector<Node*>* list = _parent ? &_parent->_children : RootListOf(this);
    if (!list || list->empty()) return;
    auto it = std::find(list->begin(), list->end(), this);
    if (it == list->end()) return;
    // Removed before the index is clamped, so the index counts positions in the final order.
    // Moving A to 2 in A, B, C, D gives B, C, A, D, and 99 puts it last.
    list->erase(it);
    index = std::clamp(index, 0, int(list->size()));
    list->insert(list->begin() + index, this);
}

void Node::SetParent(Node* parent, bool keepWorld) {
    // A null parent is a no-op only for a node that is already a scene root; a persistent or
    // template root goes on and is moved into the scene list.
    if (parent == _parent && (parent || RootListOf(this) == &S().sceneRoots)) return;
    // Starts at the new parent itself, so making a node its own parent is refused too. A cycle
    // would keep the walks up the tree from ending.
    for (const Node* p = parent; p; p = p->_parent) {
        if (p == this) {
            Log::Error("Node '{}': cannot become a child of its own descendant '{}'", Path(), parent->Path());
            return;
        }
    }
    if (_destroyRequested) return;
    if (parent && parent->_destroyRequested) {
        Log::Error("Node '{}': cannot move under '{}', which is being destroyed", Path(), parent->Path());
        return;
    }
    // Read before the node is detached, because afterwards the same calls would answer relative to
    // the new parent.
    Vec3 worldPos = Position();
    float worldRot = Rotation();
    Vec3 worldScale = WorldScale();

    ++Detail::treeVersion;
    I::Detach(this);
    _persistent = false;
    if (parent) {
        _parent = parent;
        parent->_children.push_back(this);
        parent->NoteMarksBelow(_marksBelow);
    } else {
        S().sceneRoots.push_back(this);
    }
    // A node moved out of a template becomes live; one moved into a template becomes inert.
    bool tmpl = parent ? parent->_isTemplate : false;
    if (tmpl != _isTemplate) {
        std::vector<Node*> all;
        I::CollectPreOrder(this, all);
        for (Node* n : all) n->_isTemplate = tmpl;
        if (!tmpl) {  // components that lived in a template were never created
            // Kept as handles because the OnCreate of one component may remove another that is
            // still waiting its turn.
            std::vector<Handle<Component>> comps;
            for (Node* n : all)
                for (size_t i = 0; i < n->ComponentCount(); ++i) comps.emplace_back(n->ComponentAt(i));
            CreateUncreated(comps);
        }
    }
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Scale is undone axis by axis: a world scale of 2 under a parent scaled by 4 becomes a
        // local 0.5. A parent scale of 0 gives 0 instead of a division by zero.
        Vec3 ps = parent ? parent->WorldScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        _localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        ++Detail::treeVersion;
    }
    MarkMoved();  // the world transform follows the new parent (or, kept, was just rewritten)
    // Comes last, so OnActivate and OnDeactivate see the final parent and transform.
    I::RefreshActive(this);
}

std::string Node::Path() const {
    std::string p = _name;
    for (const Node* n = _parent; n; n = n->_parent) p = n->_name + "/" + p;
    return p;
}

void Node::Activate(bool active) {
    if (_activeSelf == active) return;
    // Stored even while an ancestor is inactive. RefreshActive then finds nothing to change, and
    // the switch takes effect when the ancestor is activated.
    _activeSelf = active;
    I::RefreshActive(this);
}

// ---- transform ----------------------------------------------------------------------------------
namespace {
Vec3 Rotate(Vec3 p, float degrees) {
    if (degrees == 0) return p;
    float r = degrees * Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}
}  // namespace

void Node::MarkMoved() {
    _moved = ++Detail::moveCounter;
    // Nothing to report if no collider was ever attached at or below this node, or if the subtree
    // was already reported since the cache last looked.
    if (!(_marksBelow & Component::ColliderMark) || _moveReported > Detail::moveSeen) return;
    static std::vector<Node*>* stack = new std::vector<Node*>;  // kept: no allocation once grown
    I::ReportMovedColliders(this, *stack);
}

// A move stamps only the moved node, so descendants learn of it by taking the highest stamp on the
// way up: own 5 and parent 12 give 12. SetParent stamps the node anew, so moving under a parent
// with an older stamp cannot lower the result.
uint64_t Node::MoveStamp() const {
    uint64_t stamp = 0;
    for (const Node* n = this; n; n = n->_parent) stamp = std::max(stamp, n->_moved);
    return stamp;
}

void Node::NoteMarksBelow(uint32_t marks) {
    // Ancestors hold every mark their descendants hold, so the walk stops at the first that has them.
    for (Node* n = this; n && (n->_marksBelow & marks) != marks; n = n->_parent) n->_marksBelow |= marks;
}

namespace {
// Setting a transform to the value it has is no move: characters set their place every frame,
// standing or not, and a move costs every cache of world data below them. Compared bit for bit,
// so a change of the sign of a zero is still a change.
template <class T>
bool SameBits(const T& a, const T& b) {
    // Unlike ==, this treats a NaN as equal to the same NaN, so setting one repeatedly does not
    // count as a move each time.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Node::SetLocalPosition(Vec3 p) {
    if (SameBits(p, _localPos)) return;
    _localPos = p;
    ++Detail::treeVersion;
    MarkMoved();
}
void Node::SetLocalRotation(float degrees) {
    if (SameBits(degrees, _localRot)) return;
    _localRot = degrees;
    ++Detail::treeVersion;
    MarkMoved();
}
void Node::SetLocalScale(Vec3 s) {
    if (SameBits(s, _localScale)) return;
    _localScale = s;
    ++Detail::treeVersion;
    MarkMoved();
}

const Node::WorldCache& Node::World() const {
    // Any advance of the tree version makes every node's cache stale, but each is recomputed only
    // when asked for, pulling its parents up to date first.
    if (_world.version == Detail::treeVersion) return _world;
    WorldCache w;
    float r = _localRot * Deg2Rad;
    // An unrotated node skips the trigonometry.
    float c = _localRot == 0 ? 1.0f : std::cos(r), sn = _localRot == 0 ? 0.0f : std::sin(r);
    // Local linear part: rotation after scale.
    float l00 = c * _localScale.x, l01 = -sn * _localScale.y, l10 = sn * _localScale.x, l11 = c * _localScale.y;
    if (_parent) {
        const WorldCache& p = _parent->World();
        w.m00 = p.m00 * l00 + p.m01 * l10;
        w.m01 = p.m00 * l01 + p.m01 * l11;
        w.m10 = p.m10 * l00 + p.m11 * l10;
        w.m11 = p.m10 * l01 + p.m11 * l11;
        // The local position goes through the parent's matrix before its translation is added.
        // Under a parent at (10, 0) turned by 90 degrees, a local (1, 0) lands at (10, 1).
        w.t = {p.m00 * _localPos.x + p.m01 * _localPos.y + p.t.x, p.m10 * _localPos.x + p.m11 * _localPos.y + p.t.y,
               p.zScale * _localPos.z + p.t.z};
        w.zScale = p.zScale * _localScale.z;
        // Degrees add up without wrapping: 350 under a parent at 20 reads 370.
        w.rotation = p.rotation + _localRot;
        // A plain product along the chain, kept apart from the matrix. With a rotated parent of
        // uneven scale it is not the stretch that the matrix applies along the world axes.
        w.scale = Vec3::Scale(p.scale, _localScale);
    } else {
        w.m00 = l00, w.m01 = l01, w.m10 = l10, w.m11 = l11;
        w.t = _localPos;
        w.zScale = _localScale.z;
        w.rotation = _localRot;
        w.scale = _localScale;
    }
    w.version = Detail::treeVersion;
    _world = w;
    return _world;
}

Vec3 Node::Position() const { return World().t; }
// Stored relative to the parent, so a later move of the parent carries the node along.
void Node::SetPosition(Vec3 p) { SetLocalPosition(_parent ? _parent->WorldToLocal(p) : p); }
float Node::Rotation() const { return World().rotation; }
void Node::SetRotation(float degrees) { SetLocalRotation(_parent ? degrees - _parent->Rotation() : degrees); }
Vec3 Node::WorldScale() const { return World().scale; }
void Node::Translate(Vec3 delta) { SetPosition(Position() + delta); }

Vec3 Node::LocalToWorld(Vec3 p) const {
    const WorldCache& w = World();
    return {w.m00 * p.x + w.m01 * p.y + w.t.x, w.m10 * p.x + w.m11 * p.y + w.t.y, w.zScale * p.z + w.t.z};
}

Vec3 Node::WorldToLocal(Vec3 p) const {
    const WorldCache& w = World();
    // The 2x2 part is inverted directly. With a scale of 2 on both axes and no rotation det is 4,
    // so a world offset of 6 in x gives 2 * 6 / 4 = 3. A det near zero takes the stepwise path
    // below.
    float det = w.m00 * w.m11 - w.m01 * w.m10;
    if (std::fabs(det) > 1e-12f && w.zScale != 0) {
        float x = p.x - w.t.x, y = p.y - w.t.y;
        return {(w.m11 * x - w.m01 * y) / det, (w.m00 * y - w.m10 * x) / det, (p.z - w.t.z) / w.zScale};
    }
    // A zero scale somewhere: undo each step, reading 0 on a collapsed axis instead of NaN.
    Vec3 q = _parent ? _parent->WorldToLocal(p) : p;
    // The steps are undone in reverse: translation first, then rotation, then scale.
    q = Rotate(q - _localPos, -_localRot);
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(q.x, _localScale.x), div(q.y, _localScale.y), div(q.z, _localScale.z)};
}

// ---- components on nodes ------------------------------------------------------------------------
Component* Node::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    I::AttachComponent(this, std::move(c));
    if (_destroyRequested) {
        // A component added to a node on its way out is never created, so it gets no hooks and is
        // freed with the node.
        raw->_destroyRequested = true;
        return raw;
    }
    if (!_isTemplate) {
        // Attached and marked as created before the hook, so OnCreate can use its node. If it
        // disables its component there, the Refresh that follows finds it not live and OnActivate
        // does not run.
        raw->_created = true;
        CallHook(raw, "OnCreate", &Component::OnCreate);
        I::Refresh(raw);
    }
    return raw;
}

// ---- lifetime -----------------------------------------------------------------------------------
void Node::MakePersistent() {
    CoreState& s = S();
    if (_parent) {
        Log::Warning("Node '{}': only roots can be made persistent", Path());
        return;
    }
    if (_persistent || _isTemplate) return;
    auto it = std::find(s.sceneRoots.begin(), s.sceneRoots.end(), this);
    // Not in the scene list, for example because a teardown has already taken the list: the node
    // then keeps its fate and is not saved by this call.
    if (it == s.sceneRoots.end()) return;
    s.sceneRoots.erase(it);
    s.persistentRoots.push_back(this);
    _persistent = true;
}

// The flag is kept on the root, so a child answers for the tree it is in.
bool Node::IsPersistent() const { return RootOf(this)->_persistent; }

const std::vector<Node*>& SceneRoots() { return S().sceneRoots; }
const std::vector<Node*>& PersistentRoots() { return S().persistentRoots; }

void Destroy(Node* node) {
    // Repeated calls and calls on a node below one already being destroyed end here, so a subtree
    // is queued once through its top.
    if (!node || node->IsDestroyed() || node->Slot() == 0) return;
    // Marking takes effect at once, so lookups and updates skip the subtree, while hooks, handles
    // and memory wait for ProcessDestroys.
    I::MarkDestroyed(node);
    S().destroyQueue.emplace_back(node);
}

void Destroy(Component* component) {
    if (!component || component->IsDestroyed() || component->Slot() == 0) return;
    I::MarkComponentDestroyed(component);
    S().destroyQueue.emplace_back(component);
}

namespace {
Node* FindIn(Node* n, std::string_view name) {
    // Leaves out the whole branch. Inactive nodes are still searched, and the node itself is
    // tested before its children.
    if (n->IsDestroyed()) return nullptr;
    if (n->Name() == name) return n;
    for (size_t i = 0; i < n->ChildCount(); ++i)
        if (Node* f = FindIn(n->ChildAt(i), name)) return f;
    return nullptr;
}
}  // namespace

Node* FindNode(std::string_view name) {
    for (Node* r : S().sceneRoots)
        if (Node* f = FindIn(r, name)) return f;
    for (Node* r : S().persistentRoots)
        if (Node* f = FindIn(r, name)) return f;
    return nullptr;
}

// ---- clone --------------------------------------------------------------------------------------
namespace {
// Maps each copied node or component from its source slot to the slot of its copy. The source
// generation is kept so that a stale handle that shares the slot number is not redirected.
struct CloneMap {
    struct Pair {
        uint32_t fromGen, toSlot, toGen;
    };
    std::unordered_map<uint32_t, Pair> bySlot;
    void Note(const Object& from, const Object& to) {
        bySlot[from.Slot()] = {from.Generation(), to.Slot(), to.Generation()};
    }
};
}  // namespace

struct CloneBuilder {
    CloneMap map;

    static void CreateAll(const std::vector<Handle<Component>>& comps) {
        for (auto& h : comps) {
            Component* c = h.Get();
            // Each handle is resolved when its turn comes, as an earlier OnCreate may have
            // destroyed this component or led to its creation already.
            if (!c || c->_destroyRequested || c->_created) continue;
            c->_created = true;
            CallHook(c, "OnCreate", &Component::OnCreate);
        }
    }

    Node* root = nullptr;  // owns the partial copy if a copy constructor throws

    Node* CopyNode(const Node& src, Node* parentCopy) {
        Node* n = new Node();
        if (parentCopy) {
            // Linked to its parent copy before anything below can throw, so deleting the root of
            // the partial copy also frees this node.
            n->_parent = parentCopy;
            parentCopy->_children.push_back(n);
        } else {
            root = n;
        }
        n->_name = src._name;
        n->_tag = src._tag;
        n->_layer = src._layer;
        n->_activeSelf = src._activeSelf;
        n->_localPos = src._localPos;
        n->_localRot = src._localRot;
        n->_localScale = src._localScale;
        n->_serial = ++S().nextSerial;
        map.Note(src, *n);
        for (const auto& c : src._components) {
            if (c->_destroyRequested) continue;
            std::unique_ptr<Component> copy;
            GuardedCall(&src, "Clone", [&] { copy = c->CloneNew(); });
            // Without a copy the component is left out and the rest of the node is still copied.
            if (!copy) continue;
            map.Note(*c, *copy);
            I::AttachComponent(n, std::move(copy));
        }
        for (const Node* child : src._children) {
            if (child->_destroyRequested) continue;
            CopyNode(*child, n);
        }
        return n;
    }
};

namespace {
void CreateUncreated(const std::vector<Handle<Component>>& comps) { CloneBuilder::CreateAll(comps); }
}  // namespace

Handle<Node> Clone(const Node& tmpl, Node* parent, std::string name) {
    if (tmpl.IsDestroyed()) {
        Log::Error("Clone: template '{}' is being destroyed", tmpl.Path());
        return {};
    }
    // A parent being destroyed cannot take the copy, which becomes a scene root instead.
    if (parent && parent->IsDestroyed()) parent = nullptr;
    CoreState& s = S();
    CloneBuilder b;
    // Nested clones cannot start while copying (copy constructors do not clone), but keep any
    // outer recording intact anyway.
    std::vector<void*> outer;
    outer.swap(s.recordedHandles);
    bool wasRecording = Detail::cloneRecording;
    Detail::cloneRecording = true;
    Node* root = nullptr;
    try {
        root = b.CopyNode(tmpl, nullptr);
    } catch (...) {
        Detail::cloneRecording = wasRecording;
        s.recordedHandles.swap(outer);
        delete b.root;  // never attached, no hooks ran
        throw;
    }
    Detail::cloneRecording = wasRecording;
    std::vector<void*> recorded;
    recorded.swap(s.recordedHandles);
    s.recordedHandles.swap(outer);

    // Every handle copied along with the components: the ones pointing into the template now
    // point at the matching copy; the others are kept.
    for (void* addr : recorded) {
        RawHandle h;
        std::memcpy(&h, addr, sizeof h);
        auto it = b.map.bySlot.find(h.slot);
        // Say a template object holds slot 12, generation 3, and its copy slot 40, generation 1. A
        // copied handle (12, 3) becomes (40, 1), while (12, 2) was stale before and stays so.
        if (it == b.map.bySlot.end() || it->second.fromGen != h.gen) continue;
        h.slot = it->second.toSlot;
        h.gen = it->second.toGen;
        std::memcpy(addr, &h, sizeof h);
    }

    if (!name.empty()) root->_name = std::move(name);
    if (parent) {
        root->_parent = parent;
        parent->_children.push_back(root);
        // The copy was built detached, so its marks have not reached the new ancestors yet.
        // Without this, moves of those ancestors would miss the colliders in the copy.
        parent->NoteMarksBelow(root->_marksBelow);
        if (parent->_isTemplate) {
            std::vector<Node*> all;
            I::CollectPreOrder(root, all);
            for (Node* n : all) n->_isTemplate = true;
        }
    } else {
        s.sceneRoots.push_back(root);
    }
    // Held as a handle because the hooks below may destroy the copy.
    Handle<Node> result(root);
    if (root->_isTemplate) return result;

    // OnCreate once the whole copy exists, pre-order, so a component finds its child nodes.
    std::vector<Node*> order;
    I::CollectPreOrder(root, order);
    std::vector<Handle<Component>> comps;
    for (Node* n : order)
        for (auto& c : n->_components) comps.emplace_back(c.get());
    CloneBuilder::CreateAll(comps);
    ++Detail::treeVersion;
    // Activation waits until every OnCreate in the copy has had its turn, so an OnActivate can
    // rely on its siblings and children being set up.
    if (Node* r = result.Get()) I::RefreshActive(r);
    return result;
}

// ---- frame phases -------------------------------------------------------------------------------
void CoreAccess::FlushStarts() {
    CoreState& s = S();
    // By index: a Start may spawn objects, whose Start then runs in this same flush.
    for (size_t i = 0; i < s.startQueue.size(); ++i) {
        Component* c = s.startQueue[i].Get();
        if (!c) continue;
        // Cleared before the checks below, so a component dropped here for being inactive can be
        // queued again.
        c->_startQueued = false;
        if (c->_started || !I::ShouldBeLive(c)) continue;  // requeued on its next activation
        c->_started = true;
        I::InsertStarted(c);
        CallHook(c, "Start", &Component::Start);
    }
    s.startQueue.clear();
}

void CoreAccess::RunUpdates() {
    auto& list = S().updateList;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // The list stays intact while hooks destroy things, so a component destroyed earlier in
        // the pass is still present and is skipped by this test.
        if (c->IsActiveAndEnabled()) CallHook(c, "Update", &Component::Update);
    }
}

void CoreAccess::RunPostUpdates() {
    auto& list = S().updateList;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->IsActiveAndEnabled()) CallHook(c, "PostUpdate", &Component::PostUpdate);
    }
}

void CoreAccess::ProcessDestroys() {
    CoreState& s = S();
    CoreState::DestroyLists own;
    // A hook may lead back into this method. Sharing the kept lists would then clear the ones the
    // outer run is still looping over.
    CoreState::DestroyLists& lists = s.destroyLists.busy ? own : s.destroyLists;
    struct Busy {
        CoreState::DestroyLists& l;
        explicit Busy(CoreState::DestroyLists& lists) : l(lists) { l.busy = true; }
        // Runs on an exception too, so the kept lists do not stay busy. Clearing keeps their
        // capacity for the next frame.
        ~Busy() {
            l.busy = false;
            l.queue.clear();
            l.nodes.clear();
            l.batchNodes.clear();
            l.comps.clear();
            l.batchComps.clear();
        }
    } busy(lists);
    std::vector<Node*>& nodes = lists.nodes;
    std::vector<Component*>& comps = lists.comps;
    // Hooks may destroy more objects: those go in this same end of frame.
    while (!s.destroyQueue.empty()) {
        // The queue trades buffers with the kept one, so both keep their room.
        std::vector<Handle<Object>>& queue = lists.queue;
        queue.clear();
        queue.swap(s.destroyQueue);
        std::vector<Node*>& batchNodes = lists.batchNodes;
        std::vector<Component*>& batchComps = lists.batchComps;
        batchNodes.clear();
        batchComps.clear();
        for (auto& h : queue) {
            Object* o = h.Get();
            if (!o) continue;
            if (auto* n = dynamic_cast<Node*>(o)) {
                I::RunSubtreeHooks(n);
                batchNodes.push_back(n);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                I::RunDestroyHooks(c);
                batchComps.push_back(c);
            }
        }
        // Handles read as empty only once the hooks of the batch ran, so a parent's OnDestroying
        // can still reach a child destroyed with it.
        for (Node* n : batchNodes) {
            // Slot 0 means the node has been released already; adding it again would free it
            // twice.
            if (n->Slot() == 0) continue;
            I::ReleaseSubtree(n);
            I::Detach(n);
            nodes.push_back(n);
        }
        for (Component* c : batchComps) {
            // Nodes went first, so a component whose node was released in this batch has slot 0 by
            // now and is left to that node.
            if (c->Slot() == 0) continue;
            ReleaseSlot(c->_slot);
            comps.push_back(c);
        }
    }
    // A component freed with its node must not be freed twice.
    comps.erase(std::remove_if(comps.begin(), comps.end(),
                               [&](Component* c) {
                                   // Covers what the slot test cannot: a component released in one
                                   // batch whose node, or an ancestor of it, was destroyed by a
                                   // hook and released in a later batch.
                                   for (const Node* n = c->NodePtr(); n; n = n->Parent())
                                       if (std::find(nodes.begin(), nodes.end(), n) != nodes.end()) return true;
                                   return false;
                               }),
                comps.end());
    I::FreeAll(nodes, comps);
}

void CoreAccess::TearDownSceneNodes() {
    CoreState& s = S();
    // Nodes created by teardown hooks land in a fresh list and belong to the next scene.
    I::TearDownList(s.sceneRoots);
}

void CoreAccess::DestroyEverything() {
    CoreState& s = S();
    // Teardown hooks may create or destroy more objects, so the work is repeated while anything is
    // left. The limit of four passes ends it even if a hook spawns something each time.
    for (int pass = 0; pass < 4 && (!s.sceneRoots.empty() || !s.persistentRoots.empty() ||
                                    !s.templateRoots.empty() || !s.destroyQueue.empty());
         ++pass) {
        ProcessDestroys();
        // Scene nodes go before persistent ones, so their OnDestroying can still reach the
        // persistent nodes.
        I::TearDownList(s.sceneRoots);
        I::TearDownList(s.persistentRoots);
        I::TearDownList(s.templateRoots);
    }
    s.startQueue.clear();
    s.updateList.clear();
    s.destroyQueue.clear();
}

namespace {
bool g_inFrame = false;
}
bool CoreAccess::InFrame() { return g_inFrame; }
void CoreAccess::SetInFrame(bool inFrame) { g_inFrame = inFrame; }

// Counts nodes and components that hold a slot. One that is marked but not yet processed still
// counts.
size_t CoreAccess::LiveObjectCount() { return S().liveObjects; }
// Counts queued entries, so a destroyed subtree adds one however many nodes it has.
size_t CoreAccess::PendingDestroyCount() { return S().destroyQueue.size(); }

}  // namespace Engine
