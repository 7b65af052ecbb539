/*
 * Turns page nodes on and off together with their titles. Show wraps the index, resets the timer
 * and activates one page. Update calls it on a tap or a timeout, and asks for one reload when the
 * screen no longer matches builtFor.
 */
#include "Showcase/CharacterSheetPager.h"

#include <cmath>

#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

namespace Showcase {

using namespace Engine;

void CharacterSheetPager::Start() { Show(0); }

void CharacterSheetPager::Show(int page) {
    const int n = static_cast<int>(pages.size());
    if (n == 0) return;
    // The second modulo copes with negative input, as % keeps the sign in C++: of 3 pages, 3 gives
    // 0 and -1 gives 2.
    _page = ((page % n) + n) % n;
    _timer = 0;
    for (int i = 0; i < n; ++i) {
        if (Node* p = pages[i].Get()) p->Activate(i == _page);
        if (i < static_cast<int>(titles.size()))
            if (Node* t = titles[i].Get()) t->Activate(i == _page);
    }
}

void CharacterSheetPager::Update() {
    const Vec2 screen = Platform::ScreenSize();
    if (!_reloading && !sceneName.empty() && screen.x > 0 && screen.y > 0 &&
        (std::fabs(screen.x - builtFor.x) > 1 || std::fabs(screen.y - builtFor.y) > 1)) {
        _reloading = true;
        Log::Info("CharacterSheet: 屏幕变为 {}x{}，重新排版", int(screen.x), int(screen.y));
        Scenes::BeginLoad(sceneName).Commit();  // no loading screen: switch as soon as it is ready
        return;
    }
    // Placed after the resize check, so a one-page sheet is still rebuilt.
    if (pages.size() < 2) return;
    _timer += Time::RealDt();
    bool tapped = Input::ButtonPressed(0);
    for (const Touch& t : Input::TouchList()) tapped |= t.phase == TouchPhase::Began;
    if (tapped || _timer >= secondsPerPage) Show(_page + 1);
}

}  // namespace Showcase
