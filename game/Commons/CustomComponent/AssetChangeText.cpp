/*
 * Shows floating amount texts and reuses them through a shared queue. Spawn takes a waiting text
 * or clones the template, fills in and places it, then activates it, which starts a pop, rise and
 * fade. When that sequence ends, Recycle hides the text and queues it again. The template must be
 * set through InitializePool before the first clone.
 */
#include "Commons/CustomComponent/AssetChangeText.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "Manager/GameManager.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"
#include "ui/UiTweens.h"

namespace Commons::CustomComponent {

std::deque<Engine::Handle<AssetChangeText>>& AssetChangeText::AvailableInstances() {
    static std::deque<Engine::Handle<AssetChangeText>> queue;
    return queue;
}

Engine::Handle<AssetChangeText>& AssetChangeText::Template() {
    static Engine::Handle<AssetChangeText> templateText;
    return templateText;
}

void AssetChangeText::InitializePool(AssetChangeText* templateText) { Template() = templateText; }

void AssetChangeText::FormatChange(int value, std::string& out) {
    out.clear();
    // Zero counts as a gain and gives "+ 0". The loss branch widens to long long before negating,
    // because the magnitude of the lowest int doesn't fit an int: -2147483648 becomes "-
    // 2147483648".
    if (value >= 0) fmt::format_to(std::back_inserter(out), "+ {}", value);
    else fmt::format_to(std::back_inserter(out), "- {}", -static_cast<long long>(value));
}

AssetChangeText* AssetChangeText::Spawn(int value, Engine::Vec2 position) {
    AssetChangeText* text = nullptr;
    auto& queue = AvailableInstances();
    // Queue entries are handles whose text may be gone by now; those are popped and skipped until
    // a live one turns up or the queue is empty.
    while (!queue.empty() && !text) {
        text = queue.front().Get();
        queue.pop_front();
    }
    if (!text) {
        AssetChangeText* tmpl = Template().Get();
        if (!tmpl) return nullptr;
        // The copy goes under the game's top canvas when there is one, otherwise beside the
        // template.
        Engine::Node* parent = tmpl->GetNode().Parent();
        if (Manager::GameManager* game = Manager::GameManager::Instance())
            if (Engine::Ui::Canvas* top = game->topUICanvas.Get()) parent = &top->GetNode();
        Engine::Handle<Engine::Node> copy = Engine::Clone(tmpl->GetNode(), parent);
        if (!copy) return nullptr;
        text = copy.Get()->Find<AssetChangeText>();
        if (!text) return nullptr;
    }
    Engine::Node& node = text->GetNode();
    // Named after the amount it shows, written into a local buffer and the node's own name.
    char name[48];
    const auto named = fmt::format_to_n(name, sizeof name, "AssetChangeText_{}", value);
    // format_to_n reports the full length even when it cuts the output and adds no terminator,
    // hence the explicit length capped at the buffer size.
    node.SetName(std::string_view(name, std::min(named.size, sizeof name)));
    FormatChange(value, text->_buffer);
    if (Engine::Ui::Text* t = text->_tmp.Get()) t->SetText(text->_buffer);
    // Activating starts the animation; place the text first so it rises from the right point.
    if (Engine::Ui::Rectangle* rect = text->_rect.Get()) {
        rect->Apply();
        const Engine::Node* parent = node.Parent();
        const Engine::Vec2 local = parent ? parent->WorldToLocal({position, 0}).xy() : position;
        // Shifts the anchored position by the distance still to go, which works for any anchors
        // and for a reused text left where its last rise ended. With anchored (40, -80), local
        // (100, 20) and target (130, 50), the shift is (30, 30) and the result (70, -50).
        rect->SetAnchoredPosition(rect->AnchoredPosition() + (local - node.LocalPosition().xy()));
    } else {
        node.SetPosition({position, 0});
    }
    // A node already flagged active would not be switched on again, so its animation is started
    // directly.
    if (node.ActiveFlag()) text->StartAnimation();
    else node.Activate(true);
    return text;
}

void AssetChangeText::OnCreate() {
    _tmp = GetNode().Find<Engine::Ui::Text>();
    _rect = GetNode().Find<Engine::Ui::Rectangle>();
    // The colour is remembered here, before a fade has touched it, so that OnActivate can restore
    // it.
    if (Engine::Ui::Text* t = _tmp.Get()) _originColor = t->GetColor();
}

void AssetChangeText::OnActivate() {
    // The template is the source of the copies and must not animate or enter the queue itself, so
    // its activation is ignored.
    if (!GetNode().IsActive() || &GetNode() == (Template() ? &Template().Get()->GetNode() : nullptr)) return;
    if (!_tmp) OnCreate();
    // The previous run faded the alpha to 0; without this a reused text would stay invisible.
    if (Engine::Ui::Text* t = _tmp.Get()) t->SetColor(_originColor);
    StartAnimation();
}

void AssetChangeText::StartAnimation() {
    // Stops a run still in progress, so that two sequences never drive the same text.
    _animationSequence.Kill();
    Engine::Node& node = GetNode();
    node.SetLocalScale({0, 0, 0});
    Engine::Ui::Rectangle* rect = _rect.Get();
    Engine::Ui::Text* text = _tmp.Get();
    Engine::Handle<AssetChangeText> self(this);
    // The pop takes 0.2 s, then rise and fade share the next 1 s, about 1.2 s in all. The end of
    // the rise is computed here from the current position: y = -80 rises to -30 with the default
    // height of 50. Moving the text afterwards would not move that end point.
    Engine::SequenceHandle seq = Engine::Tweens::Chain();
    seq.Then(Engine::Tweens::Animate(Engine::Tweens::LocalScale(&node), Engine::Vec3{1, 1, 1}, PopDuration)
                 .Ease(Engine::Ease::OutBack));
    if (rect)
        seq.Then(Engine::Ui::Tween::AnchoredPosition(rect, rect->AnchoredPosition() + Engine::Vec2{0, floatHeight},
                                                     RiseDuration));
    else
        seq.Then(Engine::Tweens::Animate(Engine::Tweens::LocalY(&node), node.LocalPosition().y + floatHeight, RiseDuration));
    // The fade waits for the end of the rise, so the amount stays readable while it moves.
    if (text) seq.With(Engine::Ui::Tween::Alpha(text, 0, RiseDuration).Ease(Engine::Ease::InCubic));
    // The callback holds a handle instead of this, so it does nothing if the text has been
    // destroyed by then.
    seq.Unscaled().Owner(&node).OnDone([self] {
        if (AssetChangeText* t = self.Get()) t->Recycle();
    });
    _animationSequence = seq;
}

void AssetChangeText::Recycle() {
    if (!GetNode().ActiveFlag()) return;  // already waiting in the queue
    // Deactivating comes before queueing, and the flag it clears is what keeps a second call from
    // queueing the same text twice.
    GetNode().Activate(false);
    _animationSequence.Kill();
    _animationSequence.Reset();
    // Added at the back while Spawn takes from the front, so the text that has waited longest is
    // reused first.
    AvailableInstances().emplace_back(this);
}

void AssetChangeText::OnDestroying() {
    _animationSequence.Kill();
    // This empties the queue shared by all texts, not just this one's entry.
    AvailableInstances().clear();
}

Engine::Node* AssetChangeText::AddSpawnPoint(Engine::Node& counter) {
    Engine::Node* point = counter.CreateChild("FloatTextSpawnPoint");
    auto* rect = point->Add<Engine::Ui::Rectangle>();
    // Both anchors sit at the middle of the counter's bottom edge; the offset then moves the point
    // 40 right and 80 down.
    rect->SetAnchors({0.5f, 0}, {0.5f, 0});
    rect->SetAnchoredPosition({40, -80});
    return point;
}

// The parent must not be null. The result is only built here; the caller still has to hand it to
// InitializePool.
AssetChangeText* AssetChangeText::BuildTemplate(Engine::Node* parent, Engine::Color color) {
    Engine::Node* n = parent->CreateChild("AssetChangeText");
    // Switched off before the components are added, so building the template does not start an
    // animation.
    n->Activate(false);
    auto* rect = n->Add<Engine::Ui::Rectangle>();
    rect->SetSize({220, 64});
    auto* text = n->Add<Engine::Ui::Text>();
    // Keeps the floating text from catching clicks meant for the interface beneath it.
    text->SetPointerTarget(false);
    Engine::TextStyle style;
    style.size = 44;
    style.alignH = Engine::TextAlignH::Center;
    style.alignV = Engine::TextAlignV::Middle;
    style.wrap = false;
    text->SetStyle(style);
    text->SetColor(color);
    text->SetOutline(Engine::Color{0.231f, 0.165f, 0.125f, 1}, 3);
    auto* change = n->Add<AssetChangeText>();
    return change;
}

}  // namespace Commons::CustomComponent
