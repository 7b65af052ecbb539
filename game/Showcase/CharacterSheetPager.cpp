#include "Showcase/CharacterSheetPager.h"

#include "input/Input.h"
#include "time/Time.h"

namespace Showcase {

using namespace Engine;

void CharacterSheetPager::Start() { Show(0); }

void CharacterSheetPager::Show(int page) {
    const int n = static_cast<int>(pages.size());
    if (n == 0) return;
    _page = ((page % n) + n) % n;
    _timer = 0;
    for (int i = 0; i < n; ++i) {
        if (Node* p = pages[i].Get()) p->Activate(i == _page);
        if (i < static_cast<int>(titles.size()))
            if (Node* t = titles[i].Get()) t->Activate(i == _page);
    }
}

void CharacterSheetPager::Update() {
    if (pages.size() < 2) return;
    _timer += Time::RealDt();
    bool tapped = Input::ButtonPressed(0);
    for (const Touch& t : Input::TouchList()) tapped |= t.phase == TouchPhase::Began;
    if (tapped || _timer >= secondsPerPage) Show(_page + 1);
}

}  // namespace Showcase
