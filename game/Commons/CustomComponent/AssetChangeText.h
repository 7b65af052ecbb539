#pragma once
// The "+ 25" that pops up beside a counter when bread or experience is gained: it pops in, rises
// and fades out on real time (a paused game still shows it), then waits in a queue for the next
// gain, so a stream of gains only makes as many texts as overlap in time.
#include <deque>
#include <string>

#include "core/Core.h"
#include "core/Math.h"
#include "tween/Sequence.h"

namespace Engine::Ui {
class Text;
class Rectangle;
}  // namespace Engine::Ui

namespace Commons::CustomComponent {

class AssetChangeText : public Engine::Component {
    BF_COMPONENT(AssetChangeText)
public:
    static constexpr float PopDuration = 0.2f;
    static constexpr float RiseDuration = 1.0f;

    float floatHeight = 50;  // how far the text rises, canvas units

    // The template every gain text is copied from (the battle manager sets it on creation).
    static void InitializePool(AssetChangeText* templateText);
    // A gain text showing `value` ("+ 25", or "- 5" for a loss) at `position`, a point of the
    // interface canvases (screen pixels). Null when no template has been set.
    static AssetChangeText* Spawn(int value, Engine::Vec2 position);

    void StartAnimation();
    void Recycle();

    static size_t AvailableCount() { return AvailableInstances().size(); }
    // "+ {0}" for 0 and above, "- {0}" with the magnitude below.
    static void FormatChange(int value, std::string& out);

    // The authored template: a bold white text with the dark outline, under `parent`.
    static AssetChangeText* BuildTemplate(Engine::Node* parent, Engine::Color color);
    // A counter's spawn point for its gain texts: just below it, towards its number, so the text
    // rises up against the counter.
    static Engine::Node* AddSpawnPoint(Engine::Node& counter);

    void OnCreate() override;
    void OnActivate() override;
    void OnDestroying() override;

private:
    static std::deque<Engine::Handle<AssetChangeText>>& AvailableInstances();
    static Engine::Handle<AssetChangeText>& Template();

    Engine::Color _originColor = Engine::Color::White();
    Engine::Ref<Engine::Ui::Text> _tmp;
    Engine::Ref<Engine::Ui::Rectangle> _rect;
    Engine::SequenceHandle _animationSequence;
    std::string _buffer;
};

}  // namespace Commons::CustomComponent
