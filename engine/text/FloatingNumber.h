#pragma once
// A number that floats up from a world point and fades: damage numbers. Call Spawn on a template
// node carrying this component (and usually a TextDrawable set up with font size and layer). The
// copy rises 0.6 world units over 0.8 s with an out-quad ease, fades over its last 0.3 s, then goes
// back to the template's own pool. It runs on scaled time (a paused game freezes it), drawn at layer
// "Foreground", order 100, unless the template's text says otherwise.
#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"
#include "core/Math.h"

namespace Engine {

class TextDrawable;

class FloatingNumber : public Component {
    BF_COMPONENT(FloatingNumber)
public:
    FloatingNumber() = default;
    FloatingNumber(const FloatingNumber& o);

    // Text shown left of the number when enabled (may hold a <sprite> tag).
    std::string leftText;
    bool leftTextEnabled = false;
    Color color = Color::White();
    float riseHeight = 0.6f;
    float duration = 0.8f;
    float fadeTime = 0.3f;

    // Spawns a copy of this node at `worldPos` showing `value` (a whole number prints without
    // decimals) in `color`; a non-empty `leftText` is enabled in front of it. Returns the copy.
    FloatingNumber* Spawn(Vec3 worldPos, double value, Color color, std::string_view leftText = {});
    // The copies of this template now floating, and those waiting in its pool.
    int LiveCount() const;
    int PooledCount() const { return int(_pool.size()); }

    const std::string& ShownText() const { return _shown; }
    void Update() override;

private:
    void Finish();
    void Show(double value);

    std::vector<Handle<Node>> _pool;       // on the template: finished copies, inactive
    std::vector<Handle<Node>> _live;       // on the template: copies in flight
    Handle<FloatingNumber> _origin;        // on a copy: the template it returns to
    Vec3 _start{};
    float _elapsed = 0;
    bool _running = false;
    std::string _shown;
};

}  // namespace Engine
