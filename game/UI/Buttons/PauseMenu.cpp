/*
 * Connects the four buttons to pausing, resuming, restarting and going home. Whether the game is
 * paused is read from GameManager and not stored here; the panel and the pause button are switched
 * together in ShowPanel, one on while the other is off.
 */
#include "UI/Buttons/PauseMenu.h"

#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/Log.h"
#include "Manager/GameManager.h"
#include "ui/Button.h"
#include "ui/Group.h"

namespace UI::Buttons {

using Manager::GameManager;

void PauseMenu::Start() {
    ShowPanel(false);
    if (auto* b = pauseButton.Get()) b->OnClick.Add(this, &PauseMenu::OnPause);
    if (auto* b = resumeButton.Get()) b->OnClick.Add(this, &PauseMenu::OnResume);
    if (auto* b = restartButton.Get()) b->OnClick.Add(this, &PauseMenu::OnRestart);
    if (auto* b = homeButton.Get()) b->OnClick.Add(this, &PauseMenu::OnHome);
}

void PauseMenu::ShowPanel(bool show) {
    if (auto* g = panel.Get()) Core::ToolKits::Extensions::SetCanvasActive(g, show);
    if (auto* b = pauseButton.Get()) b->SetInteractive(!show);
}

bool PauseMenu::IsPanelShown() const {
    // Read from the group's alpha; a missing panel counts as not shown.
    const auto* g = panel.Get();
    return g && g->Alpha() > 0;
}

void PauseMenu::OnPause() {
    // A pause begun elsewhere is left alone, so the panel does not open over it.
    if (GameManager::IsPaused || _leaving) return;
    GameManager::PauseGame();
    ShowPanel(true);
    Core::ToolKits::Log::Info("PauseMenu: 游戏暂停");
}

void PauseMenu::OnResume() {
    if (!GameManager::IsPaused || _leaving) return;
    ShowPanel(false);
    GameManager::ResumeGame();
    Core::ToolKits::Log::Info("PauseMenu: 游戏继续");
}

// Leaving keeps the panel up (the scene fade covers it) and answers no further press.
void PauseMenu::OnRestart() {
    if (_leaving) return;
    _leaving = true;
    GameManager::RestartGame();
}

void PauseMenu::OnHome() {
    if (_leaving) return;
    // Nothing in this class clears the flag, so the first of restart and home wins and pause and
    // resume stop answering too.
    _leaving = true;
    GameManager::ReturnToHome();
}

}  // namespace UI::Buttons
