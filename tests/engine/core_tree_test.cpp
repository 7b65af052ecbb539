// Node tree: lookups, sibling order, transforms, clone remapping, handles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "core/Core.h"
#include "core/Config.h"
#include "core/Layers.h"
#include "log/Log.h"

using namespace Engine;

namespace {
// A new fixture, and with it a new app, is built for each test, so nodes left behind by one test
// cannot reach the next. Tests that depend on deferred work call app.Step() themselves.
struct TreeTest : ::testing::Test {
    TestApp app{{.dt = 1.0 / 60, .screen = {1920, 1080}}};
};

// The id only tells instances apart. Its default lets Add<Marker>() work without an argument.
class Marker : public Component {
    BF_COMPONENT(Marker)
public:
    int id = 0;
    explicit Marker(int i = 0) : id(i) {}
};

// Holds refs the way game components do: to itself, to a child, to something outside, in a vector.
class Linker : public Component {
    BF_COMPONENT(Linker)
public:
    Ref<Node> self, child, outside;
    Ref<Marker> childMarker;
    std::vector<Ref<Node>> list;
    // These two record what OnCreate could see at the moment it ran. The clone test compares them
    // with the finished copy, which would expose an OnCreate called before the refs are remapped
    // or before the children exist.
    Ref<Node> seenInCreate;
    Node* childAtCreate = nullptr;
    void OnCreate() override {
        seenInCreate = self;
        childAtCreate = GetNode().FindPath("body/head");
    }
};

// The tolerance is absolute and per component, because float sine and cosine leave small errors
// that an exact comparison would reject.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST_F(TreeTest, NamesPathsAndSiblingOrder) {
    Node* root = Node::CreateRoot("Board");
    Node* r0 = root->CreateChild("Row (0)");
    Node* r1 = root->CreateChild("Row (1)");
    Node* c = r1->CreateChild("Cell (3)");
    // FindPath is relative to the node it is called on and leaves that node's name out, while
    // Path() starts with the root's name. An empty path finds nothing rather than the node itself.
    EXPECT_EQ(root->FindPath("Row (1)/Cell (3)"), c);
    EXPECT_EQ(root->FindPath("Row (1)/Cell (4)"), nullptr);
    EXPECT_EQ(root->FindPath(""), nullptr);
    EXPECT_EQ(c->Path(), "Board/Row (1)/Cell (3)");
    EXPECT_EQ(FindNode("Cell (3)"), c);
    EXPECT_EQ(root->Child("Row (0)"), r0);

    EXPECT_EQ(r1->Index(), 1);
    // Out-of-range indices are clamped: with two children, -5 becomes 0 and 99 becomes 1.
    r1->SetIndex(-5);
    EXPECT_EQ(root->ChildAt(0), r1);
    r1->SetIndex(99);
    EXPECT_EQ(r1->Index(), 1);

    // A cycle is refused and logged, the tree is unchanged.
    LogCapture cap;
    root->SetParent(c);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_EQ(root->Parent(), nullptr);
}

TEST_F(TreeTest, FindBelowAndAboveWithInactiveChildren) {
    Node* root = Node::CreateRoot("root");
    Node* a = root->CreateChild("a");
    Node* a1 = a->CreateChild("a1");
    Node* b = root->CreateChild("b");
    Marker* ma1 = a1->Add<Marker>(1);
    Marker* mb = b->Add<Marker>(2);
    // Only a's own flag is cleared, but a1 below it counts as inactive too, so ma1 drops out of
    // the default searches.
    a->Activate(false);

    EXPECT_EQ(root->FindBelow<Marker>(), mb) << "an inactive branch is skipped";
    EXPECT_EQ(root->FindBelow<Marker>(true), ma1) << "pre-order with inactive included";
    std::vector<Marker*> all;
    root->FindAllBelow(all);
    EXPECT_EQ(all, (std::vector<Marker*>{mb}));
    all.clear();
    root->FindAllBelow(all, true);
    EXPECT_EQ(all, (std::vector<Marker*>{ma1, mb}));
    EXPECT_EQ(a->FindBelow<Marker>(), nullptr) << "an inactive node finds nothing without includeInactive";

    // Added only now because both searches start at the node itself: from here on root finds its
    // own marker before mb. Node a has no marker, so its upward search goes on to root.
    Marker* mr = root->Add<Marker>(0);
    EXPECT_EQ(a1->FindAbove<Marker>(), ma1) << "self first";
    EXPECT_EQ(b->CreateChild("deep")->FindAbove<Marker>(), mb);
    EXPECT_EQ(a->FindAbove<Marker>(), mr);
    EXPECT_EQ(root->FindBelow<Marker>(), mr);
}

TEST_F(TreeTest, TransformsConvertBetweenWorldAndLocal) {
    Node* p = Node::CreateRoot("p");
    p->SetLocalPosition({10, 0, 1});
    p->SetLocalRotation(90);
    p->SetLocalScale({2, 2, 1});
    Node* c = p->CreateChild("c");
    c->SetLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then position: (1,0,0) becomes (2,0,0), turns by 90
    // degrees to (0,2,0), and adding (10,0,1) gives (10,2,1).
    ExpectNear(c->Position(), {10, 2, 1});
    EXPECT_FLOAT_EQ(c->Rotation(), 90);
    ExpectNear(c->WorldScale(), {2, 2, 1});

    // The parent is rotated, scaled and offset, so a round trip or a world position set on the
    // child holds only if the inverse undoes all three in reverse order.
    for (Vec3 w : {Vec3{0, 0, 0}, Vec3{-3, 7, 2}, Vec3{12.5f, -1, 0}}) {
        ExpectNear(p->LocalToWorld(p->WorldToLocal(w)), w);
        c->SetPosition(w);
        ExpectNear(c->Position(), w);
    }
    c->SetRotation(30);
    EXPECT_NEAR(c->Rotation(), 30, 1e-4f);
    c->SetPosition({0, 0, 0});
    // The move is along world axes: neither c's own 30 degrees nor the parent's scale of 2 changes
    // the step of (1,1,0).
    c->Translate({1, 1, 0});
    ExpectNear(c->Position(), {1, 1, 0});

    // Reparenting keeps the world placement by default, or the local values when asked.
    Node* q = Node::CreateRoot("q");
    q->SetLocalPosition({-5, 5, 0});
    // q has a different position, rotation and scale from p, so c's local values must be
    // recomputed. Its local position, for one, becomes (1,1,0) - (-5,5,0) = (6,-4,0).
    c->SetParent(q);
    ExpectNear(c->Position(), {1, 1, 0});
    EXPECT_NEAR(c->Rotation(), 30, 1e-4f);
    ExpectNear(c->WorldScale(), {2, 2, 1});
    Vec3 local = c->LocalPosition();
    c->SetParent(p, false);
    ExpectNear(c->LocalPosition(), local);
    // A zero scale must not produce NaN.
    p->SetLocalScale({0, 0, 0});
    // A scale of zero has no inverse, so no particular result is expected, only that x and y are
    // not NaN.
    Vec3 l = p->WorldToLocal({1, 1, 1});
    EXPECT_FALSE(std::isnan(l.x) || std::isnan(l.y));
}

TEST_F(TreeTest, CloneRemapsRefsInsideAndKeepsRefsOutside) {
    Node* outside = Node::CreateRoot("outside");
    // The template mixes refs to its own root, to a grandchild, to a component and to a node
    // outside. The branch under body is switched off later, so the copy must also take in inactive
    // nodes.
    Node* tmpl = Node::CreateTemplateRoot("Prefabs/Char");
    Node* body = tmpl->CreateChild("body");
    Node* head = body->CreateChild("head");
    Marker* headMarker = head->Add<Marker>(7);
    Linker* l = tmpl->Add<Linker>();
    l->self = tmpl;
    l->child = head;
    l->outside = outside;
    l->childMarker = headMarker;
    // An outside ref sits between two inside ones, so each element has to be decided on its own
    // and the order kept.
    l->list = {Ref<Node>(body), Ref<Node>(outside), Ref<Node>(head)};
    body->Activate(false);
    tmpl->SetTag("enemy");
    tmpl->SetLayer(3);

    // A null parent makes the copy a root, and the third argument replaces the template's name.
    Handle<Node> h = Clone(*tmpl, nullptr, "Char (1)");
    ASSERT_TRUE(h);
    Node* copy = h.Get();
    Linker* cl = copy->Find<Linker>();
    ASSERT_NE(cl, nullptr);
    Node* cbody = copy->Child("body");
    Node* chead = copy->FindPath("body/head");
    ASSERT_NE(chead, nullptr);
    EXPECT_EQ(copy->Name(), "Char (1)");
    EXPECT_EQ(copy->Tag(), "enemy");
    EXPECT_EQ(copy->Layer(), 3);
    EXPECT_FALSE(cbody->ActiveFlag()) << "own flags are copied";

    // A ref into the source subtree must lead to the matching object in the copy, so head maps to
    // the copy's own body/head and headMarker to the Marker on that node.
    EXPECT_EQ(cl->self.Get(), copy);
    EXPECT_EQ(cl->child.Get(), chead);
    EXPECT_EQ(cl->childMarker.Get(), chead->Find<Marker>());
    EXPECT_EQ(cl->outside.Get(), outside) << "refs outside the template are kept";
    ASSERT_EQ(cl->list.size(), 3u);
    EXPECT_EQ(cl->list[0].Get(), cbody);
    EXPECT_EQ(cl->list[1].Get(), outside);
    EXPECT_EQ(cl->list[2].Get(), chead);
    EXPECT_EQ(cl->seenInCreate.Get(), copy) << "OnCreate runs after remapping";
    EXPECT_EQ(cl->childAtCreate, chead) << "OnCreate runs once the whole copy exists";
    EXPECT_EQ(l->self.Get(), tmpl) << "the template itself is untouched";

    // Cloning a live copy again (pool growth) remaps against that copy.
    Handle<Node> h2 = Clone(*copy, outside);
    Linker* cl2 = h2->Find<Linker>();
    EXPECT_EQ(cl2->self.Get(), h2.Get());
    // The node outside is now both the parent and a ref target. It is not part of the copied
    // subtree, so the ref stays as it was. With no name given, the copy keeps the name of its
    // source.
    EXPECT_EQ(h2->Parent(), outside);
    EXPECT_EQ(h2->Name(), "Char (1)");
    EXPECT_EQ(cl2->outside.Get(), outside);
}

TEST_F(TreeTest, HandlesTellObjectLivesApart) {
    Node* a = Node::CreateRoot("a");
    Handle<Node> ha(a);
    Handle<Node> copy = ha;
    EXPECT_EQ(ha, copy);
    // Destroy only schedules the node. It still resolves through its handles until the next Step
    // frees it.
    Destroy(a);
    EXPECT_TRUE(ha) << "destruction is deferred";
    app.Step();
    EXPECT_FALSE(ha);
    // The slot is reused by a new object, but the old handle stays empty.
    Node* b = Node::CreateRoot("b");
    Handle<Node> hb(b);
    EXPECT_FALSE(ha);
    EXPECT_FALSE(ha == hb);
    EXPECT_EQ(Handle<Node>(), Handle<Node>(nullptr));

    // The service pattern: a static handle reads as empty once its object is gone.
    Instance<Node>::Set(b);
    EXPECT_EQ(Instance<Node>::Get(), b);
    Destroy(b);
    app.Step();
    EXPECT_EQ(Instance<Node>::Get(), nullptr);
}

TEST_F(TreeTest, PersistentRootsAndLayers) {
    Node* keep = Node::CreateRoot("SceneManager");
    keep->MakePersistent();
    EXPECT_TRUE(keep->IsPersistent());
    // The child was never marked itself; it takes the answer from its root.
    EXPECT_TRUE(keep->CreateChild("c")->IsPersistent());
    EXPECT_EQ(FindNode("c"), keep->Child("c"));
    LogCapture cap;
    keep->Child("c")->MakePersistent();
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << "only roots can be persistent";

    // Registering a name again returns the index it already has, so callers need not agree on who
    // registers first. Layer i is bit i of a mask, and an unknown name adds no bit.
    int ally = Layers::Register("Ally");
    EXPECT_EQ(Layers::Register("Ally"), ally);
    int enemy = Layers::Register("Enemy");
    EXPECT_EQ(Layers::Mask({"Ally", "Enemy"}), (1u << ally) | (1u << enemy));
    EXPECT_EQ(Layers::Index("Nope"), -1);
    EXPECT_EQ(Layers::Mask({"Nope"}), 0u);
    keep->SetLayer(40);
    EXPECT_EQ(keep->Layer(), 0);
    // The count covers everything logged as an error since cap was made: the lookups of the
    // unknown name and the refused layer 40 together.
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

TEST_F(TreeTest, NodeMovedOutOfATemplateComesAlive) {
    Node* t = Node::CreateTemplateRoot("Prefabs/Loose");
    Node* part = t->CreateChild("part");
    Marker* m = part->Add<Marker>(3);
    EXPECT_FALSE(m->IsActiveAndEnabled());
    // Under a template root the component does not count as active, even with its flags on. Moving
    // the node to the scene root has to clear the template state for it, start its component and
    // make it findable by name.
    part->SetParent(nullptr);
    EXPECT_FALSE(part->IsTemplate());
    EXPECT_TRUE(m->IsActiveAndEnabled());
    EXPECT_EQ(FindNode("part"), part);
}

namespace {
// Default construction works, so Add succeeds and the failure comes only when Clone copies the
// component.
class BadCopy : public Component {
    BF_COMPONENT(BadCopy)
public:
    BadCopy() = default;
    BadCopy(const BadCopy& o) : Component(o) { throw std::runtime_error("cannot copy"); }
};
}  // namespace

TEST_F(TreeTest, CloneSurvivesAComponentThatCannotBeCopied) {
    Node* t = Node::CreateTemplateRoot("Prefabs/Bad");
    // The failing component sits on a child and the Marker on the root, so the second half can
    // check that one failure costs neither the node nor the other components.
    t->CreateChild("part")->Add<BadCopy>();
    t->Add<Marker>(1);
    // Tests rethrow: the exception reaches the caller and the partial copy is freed.
    EXPECT_THROW(Clone(*t, nullptr), std::runtime_error);
    // Template roots are not listed among the scene roots, so an empty list means that nothing of
    // the partial copy was left behind.
    EXPECT_TRUE(SceneRoots().empty());

    Config::rethrowGameErrors = false;
    LogCapture cap;
    Handle<Node> h = Clone(*t, nullptr, "copy");
    // The flag is global. It is restored before the ASSERT, which would leave the test early on
    // failure and carry the setting into later tests.
    Config::rethrowGameErrors = true;
    ASSERT_TRUE(h);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("Prefabs/Bad/part"));
    EXPECT_NE(h->Find<Marker>(), nullptr);
    EXPECT_EQ(h->FindPath("part")->Find<BadCopy>(), nullptr) << "the copy goes on without it";
}

TEST_F(TreeTest, NodesMadeUnderADyingNodeDieWithIt) {
    Node* a = Node::CreateRoot("a");
    Destroy(a);
    // A child made after Destroy is inactive from the start and goes in the same Step as its
    // parent.
    Node* late = a->CreateChild("late");
    EXPECT_FALSE(late->IsActive());
    Handle<Node> h(late);
    Node* other = Node::CreateRoot("other");
    LogCapture cap;
    // Moving a living node under a dying one is refused with an error. Otherwise other would be
    // freed by the Step below, and reading its parent afterwards would touch a dead node.
    other->SetParent(a);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    app.Step();
    EXPECT_FALSE(h);
    EXPECT_EQ(other->Parent(), nullptr);
}

namespace {
// The world transform recomputed the slow way, one parent at a time.
Vec3 ReferenceWorld(const Node* n, Vec3 p) {
    // Each pass takes p from n's space into its parent's, so p is in world space after the root.
    // Walking the point up the chain stays right even where a rotated node under an unevenly
    // scaled parent is skewed, which a single world rotation and scale could not express.
    for (; n; n = n->Parent()) {
        Vec3 s = Vec3::Scale(p, n->LocalScale());
        float r = n->LocalRotation() * Deg2Rad;
        p = Vec3{s.x * std::cos(r) - s.y * std::sin(r), s.x * std::sin(r) + s.y * std::cos(r), s.z} + n->LocalPosition();
    }
    return p;
}
}  // namespace

TEST_F(TreeTest, CachedWorldTransformsFollowEveryKindOfChange) {
    // A chain and a sibling branch; each step changes something, then every node is checked
    // against the slow reference, so a stale cache shows up as a mismatch.
    Node* a = Node::CreateRoot("a");
    Node* b = a->CreateChild("b");
    Node* c = b->CreateChild("c");
    Node* d = a->CreateChild("d");
    Node* all[] = {a, b, c, d};
    // The steps build on each other, so their order matters. They change the root, the middle and
    // the leaf, set world values through a parent, reparent both ways and mirror the root. No
    // scale becomes zero, which the inverse check below relies on.
    std::vector<std::function<void()>> steps = {
        [&] { a->SetLocalPosition({3, -2, 1}); },
        [&] { b->SetLocalRotation(35); },
        [&] { a->SetLocalScale({2, 0.5f, 1}); },
        [&] { c->SetPosition({1, 1, 0}); },
        [&] { c->SetRotation(-80); },
        [&] { b->Translate({0.5f, 0.5f, 0}); },
        [&] { c->SetParent(d); },
        [&] { d->SetLocalRotation(190); },
        [&] { c->SetParent(b, false); },
        [&] { a->SetLocalScale({-1, 1, 1}); },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Failures are reported inside ExpectNear, so the trace is what tells which step caused
        // them.
        SCOPED_TRACE("step " + std::to_string(i));
        for (Node* n : all) (void)n->Position();  // warm every cache before the change
        steps[i]();
        for (Node* n : all) {
            ExpectNear(n->Position(), ReferenceWorld(n, {0, 0, 0}));
            ExpectNear(n->LocalToWorld({1, 2, 3}), ReferenceWorld(n, {1, 2, 3}));
            ExpectNear(n->WorldToLocal(ReferenceWorld(n, {1, 2, 3})), {1, 2, 3});
        }
    }
}
