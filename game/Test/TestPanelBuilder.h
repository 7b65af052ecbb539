#pragma once
// Builds the developer test panel on the battle's interface canvas: the title corner, the body
// with its buttons and the enemy choice, and the bindings of the buttons to their actions.
namespace Engine {
class Node;
}

namespace Test {

class TestPanel;

class TestPanelBuilder {
public:
    static TestPanel* Build(Engine::Node& canvas);
};

}  // namespace Test
