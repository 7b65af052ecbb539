#pragma once
// The statement shown on the very first run, which must be accepted before the game can be
// played: accepting stores "StatementShowed" so it never shows again, declining quits. Only the
// first click of either button counts, so a double click cannot start the title screen twice.
#include "Core/UI/DynamicUI.h"
#include "events/Event.h"

namespace Engine::Ui {
class Button;
}

namespace UI::Popups {

class GameStatementPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(GameStatementPopup)
public:
    static constexpr const char* Title = "游戏声明";
    static constexpr const char* Text =
        "《面包防线》是一款免费的单机小游戏，仅供学习与娱乐。\n"
        "游戏不收集任何个人信息，你的设置只保存在本机。\n"
        "游戏中的角色、画面与声音均为原创，请勿用于商业用途。\n"
        "适度游戏益脑，沉迷游戏伤身；合理安排时间，享受健康生活。\n"
        "点击“同意”即表示你已阅读并接受以上内容。";
    static constexpr const char* ConfirmText = "同意";
    static constexpr const char* CancelText = "拒绝并退出";

    Engine::Ref<Engine::Ui::Button> cancelButton;
    Engine::Ref<Engine::Ui::Button> confirmButton;
    Engine::Event<> OnConfirmButtonClick;

    bool IsAnswered() const { return _answered; }
    void OnConfirm();
    void OnCancel();

    void Start() override;
    void OnDestroying() override;

private:
    void OnHidden();
    bool _answered = false;
};

}  // namespace UI::Popups
