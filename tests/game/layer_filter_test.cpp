/*
 * Checks the layer masks that decide what each side can hit, and the physics filters used to query
 * colliders at a point. Masks are built by shifting 1 by a layer's index, so a layer has to be
 * registered before its bit is taken.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Commons/Tools/LayerFilter.h"
#include "app/TestApp.h"
#include "physics/Collider.h"
#include "physics/Physics.h"

using Commons::Tools::LayerFilter;
using Engine::Layers::Index;

TEST(LayerFilter, HitMasksNameTheirLayersAndNeutralOnBothSides) {
    Engine::TestApp app;
    // This bit must still belong to Ally after RegisterLayers has run, because the masks below are
    // compared with it.
    const uint32_t ally = 1u << Engine::Layers::Register("Ally");
    LayerFilter::RegisterLayers();
    const uint32_t enemy = 1u << Index("Enemy"), neutral = 1u << Index("Neutral");
    EXPECT_EQ(LayerFilter::AllyHitMask(), enemy | neutral);
    EXPECT_EQ(LayerFilter::EnemyHitMask(), ally | neutral);
    EXPECT_EQ(LayerFilter::AllDamageOwnerMask(), ally | enemy | neutral);
    EXPECT_GE(Index("UI"), 0);
}

TEST(LayerFilter, CellFilterFindsTriggerCellsOnly) {
    Engine::TestApp app;
    // No node is moved, so all three boxes cover the origin and only layer and sensor flag can
    // tell them apart.
    auto place = [](const char* layer, bool sensor) {
        Engine::Node* n = Engine::Node::CreateRoot(layer);
        n->SetLayer(Engine::Layers::Register(layer));
        auto* c = n->Add<Engine::Collider>(Engine::Collider::Box{{2, 2}, {}});
        c->SetSensor(sensor);
        return c;
    };
    Engine::Collider* cell = place("Cell", true);
    place("Clickable", true);
    place("Enemy", false);
    std::vector<Engine::Collider*> found;
    Engine::Physics::AtPoint({0, 0}, LayerFilter::CellFilter(), found);
    EXPECT_EQ(found, (std::vector<Engine::Collider*>{cell}));
    // The vector still holds the cell from the query before, so an empty result shows that AtPoint
    // replaces old contents.
    Engine::Physics::AtPoint({0, 0}, LayerFilter::AllyFilter(), found);
    EXPECT_TRUE(found.empty());
}
