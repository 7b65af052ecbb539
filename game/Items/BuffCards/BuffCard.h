#pragma once
// The widget of one kind of buff card: its picture, its name and how many copies the player
// holds. The buff-card popup shows one per kind gained; the spawn factory hands them out from the
// pool (pool Equip, key "BuffCard") to say which kind was gained. Tapping a widget selects it and
// shows the card's name and description in the detail popup; tapping it again closes them. At
// most one widget is selected at a time.
#include <memory>
#include <string>

#include "core/Core.h"

namespace Engine::Ui {
class Button;
class Group;
class Image;
class Text;
}  // namespace Engine::Ui

namespace Items::BuffCards {

class BuffCardSO;

class BuffCard : public Engine::Component {
    BF_COMPONENT(BuffCard)
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/BuffCard";
    static constexpr const char* PoolKey = "BuffCard";
    static constexpr float Width = 176;
    static constexpr float Height = 262;
    static constexpr float PictureWidth = 144;
    static constexpr float PictureHeight = 180;
    // The count line; the template already reads it for one copy, so a first copy keeps it.
    static constexpr const char* CountFormat = "拥有{0}张";
    static constexpr const char* FirstCountText = "拥有1张";

    // The widget template: picture, name, count line, selection glow and a button.
    static BuffCard* Template();
    static BuffCard* CurrentSelected() { return _currentSelected.Get(); }

    std::shared_ptr<const BuffCardSO> data;
    Engine::Ref<Engine::Ui::Text> effectCardCount;
    Engine::Ref<Engine::Ui::Text> nameText;
    Engine::Ref<Engine::Ui::Image> image;
    Engine::Ref<Engine::Ui::Group> glow;  // opacity 1 while selected, 0 otherwise
    Engine::Ref<Engine::Ui::Button> button;

    // Takes the kind: its picture and name.
    void Initialize(std::shared_ptr<const BuffCardSO> buffCardSO);
    void OnClick();
    void SetSelected(bool selected);
    void SetCount(int count);
    static void ClearSelected();
    static std::string CountText(int count);

    void OnCreate() override;
    void Start() override;
    void OnDeactivate() override;

private:
    void FindParts();
    static inline Engine::Handle<BuffCard> _currentSelected;
};

}  // namespace Items::BuffCards
