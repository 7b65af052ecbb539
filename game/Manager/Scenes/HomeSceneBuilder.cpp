#include "Manager/Scenes/HomeSceneBuilder.h"

#include <fmt/format.h>

#include <string>

#include "Commons/Tools/LayerFilter.h"
#include "Core/ToolKits/Log.h"
#include "Manager/SceneManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Manager/Scenes/HomeScene.h"
#include "camera/Camera.h"
#include "render/SpriteDrawable.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/DropShadow.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Manager::Scenes {

using Engine::Color;
using Engine::Node;
using Engine::Vec2;
using namespace Engine::Ui;
using Engine::TextAlignH;
using Engine::TextAlignV;
using Engine::TextStyle;

namespace {

constexpr Color kInk{0.231f, 0.165f, 0.125f, 1};  // #3b2a20, the outline and text colour of the interface
constexpr Color kWhite{1, 1, 1, 1};

Rectangle* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node* n = parent->CreateChild(name);
    Rectangle* r = n->Add<Rectangle>();
    r->SetSize(size);
    r->SetAnchoredPosition(pos);
    return r;
}

Text* Label(Node* parent, const std::string& text, float size, Color color) {
    Node* n = parent->CreateChild("Text");
    n->Add<Rectangle>()->Stretch();
    Text* t = n->Add<Text>();
    TextStyle st;
    st.size = size;
    st.alignH = TextAlignH::Center;
    st.alignV = TextAlignV::Middle;
    st.wrap = false;
    t->SetStyle(st);
    t->SetColor(color);
    t->SetText(text);
    return t;
}

// The board's lawn without its cells: one striped band per row, from the lane to the field.
void Lawn() {
    const Color greens[2] = {{0.545f, 0.765f, 0.290f, 1}, {0.408f, 0.624f, 0.220f, 1}};  // #8bc34a, #689f38
    Node* lawn = Node::CreateRoot("Lawn");
    for (int r = 0; r < 6; ++r) {
        const auto left = BoardBuilder::CellCorners(r, 0);
        const auto right = BoardBuilder::CellCorners(r, 11);
        const std::array<Vec2, 4> corners{left[0], right[1], right[2], left[3]};
        Vec2 center{};
        for (const Vec2& c : corners) center = center + c * 0.25f;
        Node* n = lawn->CreateChild(fmt::format("Row ({})", r));
        n->SetPosition({center, 0});
        auto* d = n->Add<Engine::SpriteDrawable>();
        d->SetSprite("board_tile");
        d->SetLayer(Commons::Tools::SortingLayer::Background);
        d->order = 3;  // between the hills and the hedge, as on the battle board
        d->color = greens[r % 2];
        if (d->GetSprite() && d->GetSprite()->vertices.size() == 4)
            for (const Vec2& c : corners) d->Geometry().positions.push_back(c - center);
    }
}

}  // namespace

void HomeSceneBuilder::Build() {
    Commons::Tools::LayerFilter::RegisterLayers();

    // The garden of the battle, seen from the house side.
    Engine::Camera* camera = Engine::Camera::CreateMain();
    camera->GetNode().SetPosition({-7.5f, 0, -10});
    camera->size = 5.5f;
    camera->background = {0.702f, 0.898f, 0.988f, 1};
    GameSceneBuilder::BuildScenery();
    Lawn();

    Node* canvasNode = Node::CreateRoot("MainCanvas");
    Canvas* canvas = canvasNode->Add<Canvas>();
    canvas->SetReferenceResolution({1920, 1080});
    canvas->SetMatch(1.0f);

    Rectangle* titleBox = Box(canvasNode, "Title", {0, 300}, {1000, 180});
    Text* title = Label(&titleBox->GetNode(), "面包防线", 140, kWhite);
    title->SetOutline(kInk, 7);
    title->SetShadow(kInk, {0, -11});

    Rectangle* buttonBox = Box(canvasNode, "StartButton", {0, -260}, {460, 130});
    Image* face = buttonBox->GetNode().Add<Image>();
    face->SetSprite("ui_button_gold");
    face->SetType(ImageType::Sliced);
    face->SetSliceBorder({64, 64, 64, 64});
    Button* button = buttonBox->GetNode().Add<Button>();
    ColorTint tint;
    tint.highlighted = {1.04f, 1.04f, 1.04f, 1};
    tint.pressed = {0.72f, 0.72f, 0.72f, 1};
    button->SetTint(tint);
    buttonBox->GetNode().Add<DropShadow>()->SetOffset({0, -6});
    Rectangle* caption = Box(&buttonBox->GetNode(), "Face", {0, 6}, {0, 0});
    caption->Stretch(0, 12, 0, 0);
    Label(&caption->GetNode(), HomeScene::StartButtonText, 60, kInk);

    HomeScene* home = Node::CreateRoot("HomeScene")->Add<HomeScene>();
    home->mainCanvas = canvas;
    home->startButton = button;
    // Scripts that drive the window wait for this line before they click.
    Core::ToolKits::Log::Info("HomeScene: scene built");
}

BF_REGISTER_SCENE(SceneManager::HomeSceneName, &HomeSceneBuilder::Build);

}  // namespace Manager::Scenes
