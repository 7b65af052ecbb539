/*
 * Turns the player's answer to the statement into either a stored acceptance or a request to exit.
 * Start hooks both buttons and OnDestroying unhooks them; the two click handlers share one flag,
 * so whichever runs first settles the matter. After an acceptance the popup hides, and the end of
 * that hide destroys its node.
 */
#include "UI/Popups/GameStatementPopup.h"

#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/Log.h"
#include "Manager/SceneManager.h"
#include "app/App.h"
#include "prefs/Prefs.h"
#include "ui/Button.h"
#include "ui/Group.h"

namespace UI::Popups {

void GameStatementPopup::Start() {
    if (isShowing()) Core::ToolKits::Extensions::SetCanvasActive(root.Get(), true);
    OnHideComplete.Add(this, &GameStatementPopup::OnHidden);
    if (Engine::Ui::Button* b = cancelButton.Get()) b->OnClick.Add(this, &GameStatementPopup::OnCancel);
    if (Engine::Ui::Button* b = confirmButton.Get()) b->OnClick.Add(this, &GameStatementPopup::OnConfirm);
}

void GameStatementPopup::OnDestroying() {
    if (Engine::Ui::Button* b = cancelButton.Get()) b->OnClick.Remove(this, &GameStatementPopup::OnCancel);
    if (Engine::Ui::Button* b = confirmButton.Get()) b->OnClick.Remove(this, &GameStatementPopup::OnConfirm);
}

void GameStatementPopup::OnConfirm() {
    // The panel stays clickable while it hides; a second click must not start the title twice.
    if (_answered) return;
    _answered = true;
    // Stored before the event is raised, so a listener that reads the preference already finds the
    // acceptance.
    Engine::Prefs::WriteInt(Manager::SceneManager::StatementShowedKey, 1);
    OnConfirmButtonClick.Raise();
    PopupHide(0);
}

void GameStatementPopup::OnCancel() {
    if (_answered) return;
    _answered = true;
    Core::ToolKits::Log::Info("GameStatementPopup: 玩家拒绝了声明，退出游戏");
    Engine::App::RequestExit();
}

// Runs through OnHideComplete, which Start subscribed to.
void GameStatementPopup::OnHidden() { Engine::Destroy(&GetNode()); }

}  // namespace UI::Popups
