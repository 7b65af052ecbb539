#include "Commons/CustomComponent/DamageText.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "Commons/Tools/SortingLayer.h"
#include "text/TextDrawable.h"

namespace Commons::CustomComponent {

using Characters::Common::CharacterType;

namespace {
constexpr Engine::Color OutlineColor{0.231f, 0.165f, 0.125f, 1};  // the art's dark outline
constexpr int NumberOrder = 100;
}  // namespace

Engine::Pcg32& DamageText::Jitter() {
    static Engine::Pcg32 jitter(0x5eed0da4a6e7ULL);
    return jitter;
}

const Engine::Color& DamageText::ColorFor(CharacterType victimType, bool isRealDamage) {
    switch (victimType) {
        case CharacterType::Enemy: return isRealDamage ? EnemyRealDamageColor : EnemyDamageColor;
        case CharacterType::Ally: return isRealDamage ? AllyRealDamageColor : AllyDamageColor;
        default: throw std::out_of_range("victimType");
    }
}

std::string DamageText::ColorToHex(Engine::Color color) {
    auto channel = [](float v) {
        const double scaled = double(v) * 255.0;
        if (!std::isfinite(scaled)) return 0;  // NaN and +inf: 0, as a failed conversion gives
        const double t = std::trunc(scaled);
        return int(t < 0 ? 0 : t > 255 ? 255 : t);
    };
    return fmt::format("#{:02X}{:02X}{:02X}", channel(color.r), channel(color.g), channel(color.b));
}

std::string DamageText::CritTag(Engine::Color color) {
    return fmt::format("<sprite name=\"{}\" color=\"{}\">", CritIconName, ColorToHex(color));
}

const std::string& DamageText::CachedCritTag(CharacterType victimType, bool isRealDamage) {
    static const std::array<std::string, 4> tags{CritTag(EnemyDamageColor), CritTag(EnemyRealDamageColor),
                                                 CritTag(AllyDamageColor), CritTag(AllyRealDamageColor)};
    const size_t side = victimType == CharacterType::Enemy ? 0 : 2;
    return tags[side + (isRealDamage ? 1 : 0)];
}

double DamageText::RoundHalfEven(double value) {
    if (!std::isfinite(value)) return 0;
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

DamageText* DamageText::Spawn(CharacterType victimType, Engine::Vec2 startPosition,
                              const Characters::Common::AttackInfo& attackInfo) {
    const Engine::Color& color = ColorFor(victimType, attackInfo.IsRealDamage);
    const float dx = Jitter().Range(-RandomOffset, RandomOffset);
    const float dy = Jitter().Range(-RandomOffset, RandomOffset);
    const Engine::Vec3 at{startPosition.x + dx, startPosition.y + dy, 0};
    const double value = RoundHalfEven(attackInfo.Damage);
    const std::string_view left = attackInfo.IsCrit ? std::string_view(CachedCritTag(victimType, attackInfo.IsRealDamage))
                                                    : std::string_view{};
    return static_cast<DamageText*>(FloatingNumber::Spawn(at, value, color, left));
}

void DamageText::Update() {
    FloatingNumber::Update();
    if (!NodePtr() || !GetNode().IsActive()) return;
    const auto* main = GetNode().Find<Engine::TextDrawable>();
    if (!main) return;
    for (size_t i = 0; i < GetNode().ChildCount(); ++i) {
        if (auto* shade = GetNode().ChildAt(i)->Find<Engine::TextDrawable>()) {
            shade->SetText(main->GetText());
            // Overlapping copies add up: fade them faster, so a fading number does not leave a
            // dark ghost of its outline behind.
            shade->alpha = main->alpha * main->alpha * main->alpha;
        }
    }
}

DamageText* DamageText::BuildTemplate(Engine::Node* parent) {
    // A template root outlives the scene that asked for it, so the run keeps one and every battle
    // gets that one again: a new one per battle was never freed (19 objects a restart).
    static Engine::Handle<Engine::Node> kept;
    if (!parent)
        if (Engine::Node* n = kept.Get())
            if (DamageText* t = n->Find<DamageText>()) return t;
    // Only copies float; the template itself is never shown or updated.
    Engine::Node* root = parent ? parent->CreateChild("DamageNumber") : Engine::Node::CreateTemplateRoot("DamageNumber");
    if (!parent) kept = Engine::Handle<Engine::Node>(root);
    if (parent) root->Activate(false);
    auto* text = root->Add<Engine::TextDrawable>();
    text->SetLayer(Tools::SortingLayer::Foreground);
    text->order = NumberOrder;
    text->Style().size = FontSize;
    // Eight dark copies around it make the outline that keeps the number readable over the lawn
    // and over the pale, flashing characters. One text drawn at the eight offsets: a busy board
    // floats hundreds of numbers, and eight drawables each were eight times the items to sort.
    const float o = OutlineOffset, d = OutlineOffset * 0.7071f;
    Engine::Node* n = root->CreateChild("Outline");
    auto* shade = n->Add<Engine::TextDrawable>();
    shade->SetLayer(Tools::SortingLayer::Foreground);
    shade->order = NumberOrder - 1;
    shade->Style().size = FontSize;
    shade->Style().color = OutlineColor;
    shade->SetRepeats({{-o, 0}, {o, 0}, {0, -o}, {0, o}, {-d, -d}, {d, -d}, {-d, d}, {d, d}});
    return root->Add<DamageText>();
}

}  // namespace Commons::CustomComponent
