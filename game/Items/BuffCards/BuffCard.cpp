/*
 * Builds the buff-card widget in code, fills it from a card record and moves one shared selection
 * between widgets as they are tapped. Template() registers the builder, which wires most part
 * references itself; FindParts() later looks up those still unset by child name. Initialize() has
 * to run before a tap can show any text, because OnClick() takes the name and description from
 * data. SetSelected() changes the glow and the static selection handle together.
 */
#include "Items/BuffCards/BuffCard.h"

#include <fmt/format.h>

#include "Core/ToolKits/Log.h"
#include "Items/BuffCards/BuffCardSO.h"
#include "UI/Components/UiElements.h"
#include "UI/Menu/BuffCardDetailPopup.h"
#include "assets/Templates.h"
#include "ui/Button.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Items::BuffCards {

using namespace Engine;
using namespace Engine::Ui;
using Core::ToolKits::Log;

namespace {

using UI::Components::UiElements;

// The layout below is measured from each parent's top-left corner, y growing downwards.
constexpr auto At = &UiElements::At;
constexpr Color kInk = UiElements::Ink;

void BuildTemplate(Node& root) {
    Rectangle* rect = root.Add<Rectangle>();
    rect->SetAnchors({.5f, .5f}, {.5f, .5f});
    rect->SetSize({BuffCard::Width, BuffCard::Height});
    // The whole widget takes the tap; its parts let it through.
    Image* hit = root.Add<Image>();
    hit->SetColor({1, 1, 1, 0});
    Button* button = root.Add<Button>();
    button->SetTargetGraphic(hit);
    BuffCard* card = root.Add<BuffCard>();
    card->button = button;

    // Starting 10 above and left of the widget and 20 larger each way (196 by 282), the glow
    // sticks out by 10 on all four sides.
    Rectangle* glowRect = At(&root, "Glow", {-10, -10}, {BuffCard::Width + 20, BuffCard::Height + 20});
    UiElements::SlicedOn(glowRect->GetNode(), "ui_chip_on", UiElements::ChipBorder)->SetPointerTarget(false);
    Group* glow = glowRect->GetNode().Add<Group>();
    glow->SetAlpha(0);
    glow->SetBlocksPointer(false);
    card->glow = glow;

    // Centres the picture: (176 - 144) * 0.5 leaves 16 on each side. It ends at y 190, 6 above the
    // name, and the count line follows at 230, where the name ends.
    const float inset = (BuffCard::Width - BuffCard::PictureWidth) * 0.5f;
    Rectangle* picture = At(&root, "Picture", {inset, 10}, {BuffCard::PictureWidth, BuffCard::PictureHeight});
    Image* image = picture->GetNode().Add<Image>();
    image->SetPointerTarget(false);
    card->image = image;

    Rectangle* name = At(&root, "Name", {0, 196}, {BuffCard::Width, 34});
    card->nameText = UiElements::TextOn(name->GetNode(), "", 28, kInk);
    Rectangle* count = At(&root, "Count", {0, 230}, {BuffCard::Width, 28});
    card->effectCardCount =
        UiElements::TextOn(count->GetNode(), BuffCard::FirstCountText, 24, {0.42f, 0.30f, 0.22f, 1});
}

}  // namespace

// The path is checked first, so repeated calls reuse one registration. Returns null when no
// template node can be had.
BuffCard* BuffCard::Template() {
    if (!Templates::Contains(TemplatePath)) Templates::Register(TemplatePath, &BuildTemplate);
    Node* root = Templates::Get(TemplatePath);
    return root ? root->Find<BuffCard>() : nullptr;
}

// For 3 copies this gives "拥有3张". For 1 it must equal FirstCountText, which the template shows
// without calling this.
std::string BuffCard::CountText(int count) { return fmt::format(fmt::runtime(CountFormat), count); }

void BuffCard::OnCreate() { FindParts(); }

// Fills unset references and leaves the others alone, so it can run both on creation and again in
// Initialize(). The child names must match those given in BuildTemplate(); a part not found stays
// null, and its users test for that.
void BuffCard::FindParts() {
    Node& node = GetNode();
    if (!button) button = node.Find<Button>();
    if (!image)
        if (Node* n = node.Child("Picture")) image = n->Find<Image>();
    if (!glow)
        if (Node* n = node.Child("Glow")) glow = n->Find<Group>();
    if (!nameText)
        if (Node* n = node.Child("Name")) nameText = n->Find<Text>();
    if (!effectCardCount)
        if (Node* n = node.Child("Count")) effectCardCount = n->Find<Text>();
}

void BuffCard::Start() {
    if (Button* b = button.Get()) b->OnClick.Add(this, &BuffCard::OnClick);
}

void BuffCard::OnDeactivate() {
    // A widget taken off the screen (back to its pool, or with the popup's scene) cannot stay
    // the selection: the next tap would try to deselect a widget nobody sees.
    if (_currentSelected.Get() == this) _currentSelected = {};
}

void BuffCard::Initialize(std::shared_ptr<const BuffCardSO> buffCardSO) {
    FindParts();
    // Stored before the null check: after a null record the widget keeps its old name and picture,
    // and a tap still selects it but opens no detail.
    data = std::move(buffCardSO);
    if (!data) {
        Log::Warning("BuffCard: {} 没有增益卡数据", GetNode().Name());
        return;
    }
    GetNode().SetName("BuffCard_" + data->buffCardId);
    if (Image* img = image.Get()) {
        img->SetSprite(data->sprite);
        // The sprite is given by name, so reading it back is how a missing picture is noticed.
        if (!img->GetSprite()) Log::Warning("BuffCard: {} 的图片 {} 不存在", data->buffCardId, data->sprite);
    }
    if (Text* t = nameText.Get()) t->SetText(data->buffCardName);
}

void BuffCard::OnClick() {
    auto* detail = UI::Menu::BuffCardDetailPopup::Instance();
    if (CurrentSelected() == this) {
        SetSelected(false);
        if (detail) detail->PopupHide(0);
        return;
    }
    // Must come before the new selection: SetSelected(true) overwrites the shared handle, and the
    // earlier widget's glow would then stay lit.
    ClearSelected();
    SetSelected(true);
    if (detail && data) detail->PopupShow(data->buffCardName, data->buffCardDesc);
}

// Deselecting a widget that is not the current one turns off its glow but leaves the shared handle
// to its holder.
void BuffCard::SetSelected(bool selected) {
    if (Group* g = glow.Get()) g->SetAlpha(selected ? 1.0f : 0.0f);
    if (selected) _currentSelected = Handle<BuffCard>(this);
    else if (_currentSelected.Get() == this) _currentSelected = {};
}

void BuffCard::ClearSelected() {
    if (BuffCard* current = CurrentSelected()) current->SetSelected(false);
}

void BuffCard::SetCount(int count) {
    if (Text* t = effectCardCount.Get()) t->SetText(CountText(count));
}

}  // namespace Items::BuffCards
