// Rectangle placement, canvas scaling, layouts and the vertex shapes of images.
#include <gtest/gtest.h>

#include <cmath>

#include "app/TestApp.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "ui/Group.h"
#include "ui/LayoutGroup.h"
#include "ui/RectMath.h"
#include "ui/Text.h"
#include "ui/Ui.h"
#include "ui_fixture.h"

using namespace UiTest;

namespace {
// Checks each axis on its own with an absolute tolerance. The expectations are non-fatal and
// report a line inside this helper, so table-driven callers add SCOPED_TRACE to tell which case
// failed. Callers pass a looser eps where scaling adds rounding error.
void ExpectVec(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
}  // namespace

TEST(UiRectTest, AnchorsPivotAndSizePlaceTheChildInItsParent) {
    // Parent: 400 x 200 centred on its own pivot, so it spans x -200..200 and y -100..100.
    const Rect parent{-200, -100, 400, 200};
    // expectPos is where the child's pivot lands in the parent's local space, not its centre or a
    // corner. size is added to the span between the anchors, so it is the full size when amin
    // equals amax and a difference when they are apart.
    struct Case {
        const char* what;
        Vec2 amin, amax, pivot, pos, size;
        Vec2 expectPos, expectSize;
    };
    // Take the right pivot row: the anchors span the whole 400 x 200 parent, so size {-100, 0}
    // gives 300 x 200. Pivot {1, 0} picks the right and bottom ends of that span, x = -200 + 400 =
    // 200 and y = -100, so only the left edge moves inward, to -100.
    const Case cases[] = {
        {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {0, 0}, {100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {-190, -80}, {100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 30}, {195, 95}, {30, 30}},
        {"stretched with shrink", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {0, 0}, {380, 160}},
        {"stretched across, left pivot", {0, .5f}, {1, .5f}, {0, .5f}, {0, 0}, {0, 30}, {-200, 0}, {400, 30}},
        {"stretched, right pivot keeps the right edge", {0, 0}, {1, 1}, {1, 0}, {0, 0}, {-100, 0}, {200, -100}, {300, 200}},
        {"anchors inside", {.25f, .25f}, {.75f, .75f}, {.5f, .5f}, {10, 0}, {0, 0}, {10, 0}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectMath::Placement p;
        p.anchorMin = c.amin;
        p.anchorMax = c.amax;
        p.pivot = c.pivot;
        p.anchoredPosition = c.pos;
        p.size = c.size;
        const RectMath::Placed out = RectMath::Place(parent, p);
        ExpectVec(out.localPosition, c.expectPos);
        ExpectVec(out.size, c.expectSize);
    }
}

TEST(UiRectTest, NodesFollowTheirRectanglesThroughRotatedAndScaledParents) {
    TestApp app;
    Canvas* canvas = MakeCanvas();
    Rectangle* panel = MakeRect(&canvas->GetNode(), "Panel", {100, 50}, {400, 200});
    Rectangle* badge = MakeRect(&panel->GetNode(), "Badge", {0, 0}, {20, 20});
    // Both anchors on one point keep the badge at its own 20 x 20 size while tying it to the
    // panel's right edge. With an anchored position of zero its pivot sits exactly on that edge.
    badge->SetAnchors({1, .5f}, {1, .5f});
    // Right-edge middle of the panel: 200 to the right of its centre.
    ExpectVec(badge->GetNode().Position().xy(), Screen({300, 50}));

    // A quarter turn counterclockwise takes the badge's offset from (200, 0) to (0, 200), so it
    // lands at (100, 50 + 200).
    panel->GetNode().SetLocalRotation(90);
    ExpectVec(badge->GetNode().Position().xy(), Screen({100, 250}));
    // The scale doubles the offset along the panel's own x axis, which now points up the screen:
    // (0, 400) from the centre at (100, 50).
    panel->GetNode().SetLocalScale({2, 2, 1});
    ExpectVec(badge->GetNode().Position().xy(), Screen({100, 450}));

    // Screen to local undoes the whole chain.
    Vec2 local;
    // Fatal on failure, because the next line reads the output value.
    ASSERT_TRUE(ScreenToLocal(*badge, Screen({100, 450}), &local));
    ExpectVec(local, {0, 0});
    // Undoing the turn takes the screen offset (-10, 0) to (0, 10), and dividing by the scale of 2
    // leaves (0, 5).
    ASSERT_TRUE(ScreenToLocal(*badge, Screen({100 - 10, 450}), &local));  // 10 px left on screen
    ExpectVec(local, {0, 5}, 1e-2f);                                        // is local +y at scale 2

    // Resizing the parent moves the edge-anchored child with it.
    panel->GetNode().SetLocalRotation(0);
    panel->GetNode().SetLocalScale({1, 1, 1});
    // The panel's centre pivot stays at x = 100 while its half width grows from 200 to 300, which
    // puts the right edge at 400.
    panel->SetWidth(600);
    ExpectVec(badge->GetNode().Position().xy(), Screen({400, 50}));

    // A flattened rectangle maps nothing; a node outside every canvas neither.
    panel->GetNode().SetLocalScale({0, 1, 1});
    // A zero x scale collapses the transform onto a line, so it has no inverse and the call has to
    // report failure instead of a point.
    EXPECT_FALSE(ScreenToLocal(*badge, Screen({0, 0}), &local));
    Node* loose = Node::CreateRoot("Loose");
    Rectangle* looseRect = loose->Add<Rectangle>();
    EXPECT_FALSE(ScreenToLocal(*looseRect, {1, 1}, &local));
}

TEST(UiRectTest, StretchInsetsLandOnTheEdges) {
    TestApp app;
    Canvas* canvas = MakeCanvas();
    Rectangle* panel = MakeRect(&canvas->GetNode(), "Panel", {0, 0}, {400, 200});
    Rectangle* inner = MakeRect(&panel->GetNode(), "Inner", {0, 0}, {1, 1});
    for (Vec2 pivot : {Vec2{.5f, .5f}, Vec2{0, 1}, Vec2{1, 0}}) {
        SCOPED_TRACE(pivot.x);
        // The pivot changes before each Stretch, so the same insets must be turned into a
        // different position each time while the edges stay put.
        inner->SetPivot(pivot);
        // The insets run left, bottom, right, top. In a panel spanning -200..200 by -100..100 they
        // give x from -190 to 170 and y from -80 to 60.
        inner->Stretch(10, 20, 30, 40);
        Vec3 corners[4];
        inner->WorldCorners(corners);
        ExpectVec(corners[0].xy(), Screen({-190, -80}));  // bottom-left
        ExpectVec(corners[2].xy(), Screen({170, 60}));    // top-right
    }
}

TEST(UiRectTest, NonFiniteValuesAreRefusedAndLogged) {
    TestApp app;
    LogCapture log;
    Canvas* canvas = MakeCanvas();
    Rectangle* r = MakeRect(&canvas->GetNode(), "R", {5, 6}, {10, 10});
    r->SetAnchoredPosition({NAN, 0});
    // One bad component refuses the whole value: the finite height of 1 must not be applied
    // either, so the size stays 10 x 10.
    r->SetSize({INFINITY, 1});
    EXPECT_EQ(r->AnchoredPosition(), (Vec2{5, 6}));
    EXPECT_EQ(r->Size(), (Vec2{10, 10}));
    // One warning for each refused call.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("R"));
}

TEST(UiCanvasTest, ScaleFactorFollowsScreenReferenceAndMatchWeight) {
    struct Case {
        Vec2 screen, reference;
        float match;
        float expect;
    };
    // Match 0 uses the width ratio and 1 the height ratio. Between them the blend is geometric:
    // 2400/1920 = 1.25 and 1080/1080 = 1 at weight 0.5 give sqrt(1.25), about 1.118, where a
    // linear average would give 1.125. A zero screen falls back to 1, so nothing collapses to zero
    // scale.
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}, 0.5f, 1},
        {{3840, 2160}, {1920, 1080}, 0, 2},
        {{3840, 2160}, {1920, 1080}, 1, 2},
        {{1920, 1080}, {960, 540}, 0.5f, 2},          // interface scale 2
        {{1920, 1080}, {3840, 2160}, 0.5f, 0.5f},     // interface scale 0.5
        {{2400, 1080}, {1920, 1080}, 0, 1.25f},       // wide phone, match width
        {{2400, 1080}, {1920, 1080}, 1, 1},           // match height
        {{2400, 1080}, {1920, 1080}, 0.5f, std::sqrt(1.25f)},
        {{0, 0}, {1920, 1080}, 0.5f, 1},              // no screen yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x + c.match);
        EXPECT_NEAR(RectMath::ScaleFactor(c.screen, c.reference, c.match), c.expect, 1e-4f);
    }
}

TEST(UiCanvasTest, OverlayRootCoversTheScreenAndFollowsRunTimeChanges) {
    TestApp app({.screen = {1920, 1080}});
    LogCapture log;
    Canvas* canvas = MakeCanvas();
    Rectangle* corner = MakeRect(&canvas->GetNode(), "Corner", {0, 0}, {10, 10});
    // The rectangle keeps its centre pivot, so its centre, not its edge, sits on the screen's
    // top-right corner.
    corner->SetAnchors({1, 1}, {1, 1});
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1);
    ExpectVec(corner->GetNode().Position().xy(), {1920, 1080});

    // Interface scale 1.05: reference 1920/1.05 x 1080/1.05, taking effect at once.
    canvas->SetReferenceResolution({1920 / 1.05f, 1080 / 1.05f});
    // Read without a Step in between, so the new reference must already count here.
    EXPECT_NEAR(canvas->ScaleFactor(), 1.05f, 1e-4f);
    // The root is measured in canvas units, screen size divided by scale: about 1828.57 x 1028.57.
    // Multiplied by 1.05 it covers the screen again, which is why the corner below does not move.
    ExpectVec(canvas->Root()->Size(), {1920 / 1.05f, 1080 / 1.05f}, 1e-2f);
    ExpectVec(corner->GetNode().Position().xy(), {1920, 1080}, 1e-2f);  // still the screen corner
    EXPECT_NEAR(corner->GetNode().WorldScale().x, 1.05f, 1e-4f);

    // A zero or non-finite reference would ruin the division behind the scale factor. Both calls
    // are refused with one warning each and the last good factor stays.
    canvas->SetReferenceResolution({0, 1080});
    canvas->SetReferenceResolution({NAN, 1});
    EXPECT_NEAR(canvas->ScaleFactor(), 1.05f, 1e-4f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);

    // A resize reaches the canvas at the next frame.
    canvas->SetReferenceResolution({1920, 1080});
    // 1280/1920 and 720/1080 are the same ratio, so the expected factor does not depend on the
    // match weight.
    Platform::SetScreenSize({1280, 720});
    app.Step();
    EXPECT_NEAR(canvas->ScaleFactor(), 1280.0f / 1920.0f, 1e-4f);
    ExpectVec(corner->GetNode().Position().xy(), {1280, 720}, 1e-2f);
}

TEST(UiLayoutTest, VerticalListStacksActiveChildrenAndContentFitsTheTotal) {
    TestApp app;
    Canvas* canvas = MakeCanvas();
    Rectangle* list = MakeRect(&canvas->GetNode(), "List", {0, 0}, {300, 10});
    // With the pivot on the top edge, a change of height grows the list downward. That keeps
    // listTop valid for the second round of checks, after the height has changed.
    list->SetPivot({.5f, 1});
    auto* layout = list->GetNode().Add<ListLayout>();
    layout->SetSpacing(10);
    layout->SetPadding({.left = 4, .right = 0, .top = 5, .bottom = 7});
    // Fits the height only. The width stays 300, which the left edge computed below relies on.
    list->GetNode().Add<ContentFit>()->SetFit(false, true);
    Rectangle* a = MakeRect(&list->GetNode(), "A", {}, {100, 50});
    // The large height makes it obvious if the inactive child is counted.
    Rectangle* hidden = MakeRect(&list->GetNode(), "Hidden", {}, {100, 999});
    Rectangle* b = MakeRect(&list->GetNode(), "B", {}, {80, 30});
    Rectangle* c = MakeRect(&list->GetNode(), "C", {}, {60, 20});
    hidden->GetNode().Activate(false);
    app.Step();

    // Tops at 5, 65, 105 below the list's top edge (its pivot); left edges at the padding.
    auto top = [&](Rectangle* r) {
        // Corners start at the bottom left and go clockwise, so index 1 is the top left.
        Vec3 k[4];
        r->WorldCorners(k);
        return k[1].xy();
    };
    const float listTop = list->GetNode().Position().y;
    const float listLeft = list->GetNode().Position().x - 150;
    ExpectVec(top(a) - Vec2{listLeft, listTop}, {4, -5});
    ExpectVec(top(b) - Vec2{listLeft, listTop}, {4, -65});
    ExpectVec(top(c) - Vec2{listLeft, listTop}, {4, -105});
    // 132 in all: padding, three heights and two gaps. The hidden child adds neither its height
    // nor a gap.
    EXPECT_NEAR(list->Height(), 5 + 50 + 10 + 30 + 10 + 20 + 7, 1e-3f);

    // A height change relays out in the same frame; showing a child inserts it in sibling order.
    b->SetHeight(60);
    // Set while the child is still inactive; the layout must pick up the 10 once it is shown.
    hidden->SetHeight(10);
    hidden->GetNode().Activate(true);
    app.Step();
    ExpectVec(top(hidden) - Vec2{listLeft, listTop}, {4, -65});
    ExpectVec(top(b) - Vec2{listLeft, listTop}, {4, -85});
    ExpectVec(top(c) - Vec2{listLeft, listTop}, {4, -155});
    // Four children now have three gaps, for a total of 182.
    EXPECT_NEAR(list->Height(), 5 + 50 + 10 + 10 + 10 + 60 + 10 + 20 + 7, 1e-3f);
}

TEST(UiLayoutTest, HorizontalListAndGridPlaceByOrderAndCell) {
    TestApp app;
    Canvas* canvas = MakeCanvas();
    Rectangle* row = MakeRect(&canvas->GetNode(), "Row", {0, 0}, {10, 100});
    // The pivot on the left edge, halfway up, makes the row's position the origin for the offsets
    // below, and fitting the width extends it to the right.
    row->SetPivot({0, .5f});
    auto* list = row->GetNode().Add<ListLayout>();
    list->SetAxis(ListAxis::Horizontal);
    list->SetSpacing(5);
    // Centres the children across the row, so heights of 20 and 80 both end up with their centres
    // at y = 0.
    list->SetCrossAlign(Align::Center);
    row->GetNode().Add<ContentFit>()->SetFit(true, false);
    Rectangle* r1 = MakeRect(&row->GetNode(), "1", {}, {40, 20});
    Rectangle* r2 = MakeRect(&row->GetNode(), "2", {}, {60, 80});
    app.Step();
    // 40 + 5 + 60; the gap lies between the children only.
    EXPECT_NEAR(row->Width(), 105, 1e-3f);
    const Vec2 origin = row->GetNode().Position().xy();
    ExpectVec(r1->GetNode().Position().xy() - origin, {20, 0});
    // The second child starts at 40 + 5 = 45, and half its width of 60 brings its centre to 75.
    ExpectVec(r2->GetNode().Position().xy() - origin, {75, 0});

    Rectangle* grid = MakeRect(&canvas->GetNode(), "Grid", {0, 0}, {10, 10});
    grid->SetPivot({0, 1});
    auto* g = grid->GetNode().Add<GridLayout>();
    g->SetCellSize({100, 80});
    g->SetSpacing({10, 10});
    grid->GetNode().Add<ContentFit>()->SetFit(true, true);
    std::vector<Rectangle*> cells;
    // The 1 x 1 size is a placeholder that the grid must replace with its cell size.
    for (int i = 0; i < 7; ++i) cells.push_back(MakeRect(&grid->GetNode(), "Cell", {}, {1, 1}));
    app.Step();
    EXPECT_EQ(g->Columns(), 5);
    // Seven cells in five columns need two rows: 5 * 100 + 4 * 10 = 540 wide and 2 * 80 + 10 = 170
    // high.
    ExpectVec(grid->Size(), {540, 170});
    const Vec2 gtl = grid->GetNode().Position().xy();
    // Cell 6 is row 1, column 1: its centre is at (110 + 50, -(90 + 40)).
    ExpectVec(cells[6]->GetNode().Position().xy() - gtl, {160, -130});
    ExpectVec(cells[6]->Size(), {100, 80});
}

TEST(UiShapeTest, RadialFillSweepsClockwiseFromTheTop) {
    const Rect r{-50, -50, 100, 100};
    struct Case {
        float amount;
        float area;
        Vec2 inside, outside;
    };
    // The areas are amount * 10000 only because these angles fall on the square's symmetry lines:
    // an eighth turn is the triangle from the centre to (0, 50) and (50, 50), area 1250. An amount
    // such as 1/16 would not cover a proportional area.
    const Case cases[] = {
        {0.25f, 2500, {20, 20}, {-20, 20}},    // top-right quarter only
        {0.5f, 5000, {20, -20}, {-20, -20}},   // right half
        {0.75f, 7500, {-20, -20}, {-20, 20}},  // all but the top-left quarter
        {0.125f, 1250, {5, 40}, {40, 5}},      // from 12 to 1:30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        VertexStream s;
        RectMath::AppendRadial360(s, r, {0, 0, 1, 1}, c.amount, Color::White());
        // The area alone would also pass for a sweep in the wrong direction, so the two probe
        // points check which side is filled.
        EXPECT_NEAR(RectMath::StreamArea(s), c.area, 1e-1f);
        bool in = false, out = false;
        // The stream is a plain triangle list. Writing i + 2 < size() avoids the unsigned
        // wraparound that size() - 2 would have on an empty stream.
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            in |= RectMath::InTriangle(c.inside, s[i].position, s[i + 1].position, s[i + 2].position);
            out |= RectMath::InTriangle(c.outside, s[i].position, s[i + 1].position, s[i + 2].position);
        }
        // One triangle holding the inside point is enough, while the outside point must be in none
        // of them.
        EXPECT_TRUE(in);
        EXPECT_FALSE(out);
    }
    VertexStream none, full;
    RectMath::AppendRadial360(none, r, {0, 0, 1, 1}, 0, Color::White());
    RectMath::AppendRadial360(full, r, {0, 0, 1, 1}, 1, Color::White());
    EXPECT_TRUE(none.empty());
    EXPECT_NEAR(RectMath::StreamArea(full), 10000, 1e-2f);
}

TEST(UiShapeTest, SlicedBordersKeepTheirSizeAndShrinkWhenTheyCannotFit) {
    VertexStream s;
    // 200 x 100 with borders 20 (left/right) and 10 (bottom/top); texture borders 0.1 / 0.2.
    RectMath::AppendSliced(s, {0, 0, 200, 100}, {0, 0, 1, 1}, {20, 10, 20, 10}, {0.1f, 0.2f, 0.1f, 0.2f},
                           Color::White());
    // Nine cells of two triangles, three vertices each. Fatal on failure because the checks below
    // index into the stream.
    ASSERT_EQ(s.size(), 9u * 6u);
    EXPECT_NEAR(RectMath::StreamArea(s), 200 * 100, 1e-2f);
    // The bottom-left corner cell maps the texture's corner to exactly the border size.
    EXPECT_EQ(s[0].position, (Vec2{0, 0}));
    // The first cell is the bottom-left one and its third vertex is the corner diagonally opposite
    // the first, so this check depends on the order in which cells and vertices are appended.
    EXPECT_NEAR(s[2].position.x, 20, 1e-4f);
    EXPECT_NEAR(s[2].position.y, 10, 1e-4f);
    EXPECT_NEAR(s[2].uv0.x, 0.1f, 1e-5f);
    EXPECT_NEAR(s[2].uv0.y, 0.2f, 1e-5f);

    // Borders wider than the rectangle shrink proportionally: no overlapping corners.
    VertexStream tight;
    // The borders ask for 20 + 20 = 40 in a width of 30, so each shrinks by 30/40 to 15 and the
    // middle column has no width left.
    RectMath::AppendSliced(tight, {0, 0, 30, 100}, {0, 0, 1, 1}, {20, 0, 20, 0}, {0.1f, 0, 0.1f, 0}, Color::White());
    EXPECT_NEAR(RectMath::StreamArea(tight), 30 * 100, 1e-2f);
    for (const Vertex& v : tight) EXPECT_LE(v.position.x, 30.0f + 1e-4f);
}

TEST(UiGroupTest, AlphaMultipliesAndFlagsAreAndedDownTheTree) {
    TestApp app;
    Canvas* canvas = MakeCanvas();
    Rectangle* outer = MakeRect(&canvas->GetNode(), "Outer", {}, {100, 100});
    Rectangle* inner = MakeRect(&outer->GetNode(), "Inner", {}, {50, 50});
    Rectangle* leaf = MakeRect(&inner->GetNode(), "Leaf", {}, {10, 10});
    Group* g1 = outer->GetNode().Add<Group>();
    Group* g2 = inner->GetNode().Add<Group>();
    g1->SetAlpha(0.5f);
    g2->SetAlpha(0.4f);
    // The leaf has no group of its own; the value is the product over its ancestors, 0.5 * 0.4.
    EXPECT_NEAR(Group::EffectiveAlpha(leaf->GetNode()), 0.2f, 1e-6f);
    g1->SetInteractive(false);
    g2->SetBlocksPointer(false);
    EXPECT_FALSE(Group::EffectiveInteractive(leaf->GetNode()));
    EXPECT_FALSE(Group::EffectiveBlocksPointer(leaf->GetNode()));
    // Flags pass down, not up: the inner group's setting leaves the outer node blocking.
    EXPECT_TRUE(Group::EffectiveBlocksPointer(outer->GetNode()));
    // Turning the inner one back on cannot override the outer one.
    g1->SetInteractive(false);
    g2->SetInteractive(true);
    EXPECT_FALSE(Group::EffectiveInteractive(leaf->GetNode()));
    // Refused, keeping 0.4. A stored NaN would spread through the product to everything below this
    // group.
    g2->SetAlpha(NAN);
    EXPECT_NEAR(g2->Alpha(), 0.4f, 1e-6f);
}

TEST(UiTextTest, WrapsToItsRectangleAndFitsItsContent) {
    TestApp app;
    Canvas* canvas = MakeCanvas();
    Rectangle* box = MakeRect(&canvas->GetNode(), "Label", {0, 0}, {1000, 10});
    Text* t = box->GetNode().Add<Text>();
    TextStyle st;
    st.size = 20;
    st.wrap = true;
    t->SetStyle(st);
    t->SetText("把卡牌拖到草地上放下角色");  // twelve characters
    box->GetNode().Add<ContentFit>()->SetFit(false, true);
    app.Step();
    // Twelve characters at 20 * 0.6 = 12 px each take 144 px, well within the width of 1000.
    EXPECT_EQ(t->Layout().lines.size(), 1u);
    const float oneLine = box->Height();
    // A zero height here would make the ratio check below meaningless.
    EXPECT_GT(oneLine, 0);

    box->SetWidth(60);  // five characters per line with the 0.6 em headless metrics
    app.Step();
    // 60 / 12 = 5 characters fit, so twelve break into 5 + 5 + 2.
    EXPECT_EQ(t->Layout().lines.size(), 3u);
    // Only the width was set, so the growth comes from the content fit. The factor 2.5 instead of
    // 3 leaves room for line spacing that does not scale exactly with the line count.
    EXPECT_GT(box->Height(), oneLine * 2.5f);

    t->SetFontSize(-3);  // refused, kept
    EXPECT_EQ(t->Style().size, 20);
}
