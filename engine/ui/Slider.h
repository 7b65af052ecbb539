#pragma once
// A value between min and max set by pressing or dragging along the slider's rectangle.
// OnChanged fires for every new value, including one set from code; DragEnded when the pointer
// lets go.
#include "events/Event.h"
#include "ui/Rectangle.h"
#include "ui/Selectable.h"

namespace Engine::Ui {

class Rectangle;

enum class SliderAxis { Horizontal = 0, Vertical = 1 };

class Slider : public Selectable {
    BF_COMPONENT(Slider)
public:
    float Min() const { return _min; }
    float Max() const { return _max; }
    float Value() const { return _value; }
    float Normalized() const;
    void SetRange(float min, float max);
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalized(float t);
    bool WholeNumbers() const { return _whole; }
    void SetWholeNumbers(bool w);
    SliderAxis Axis() const { return _axis; }
    void SetAxis(SliderAxis a) { _axis = a; RefreshVisuals(); }

    // The fill grows from the start to the value; the handle sits at the value.
    void SetFill(Rectangle* fill);
    void SetHandle(Rectangle* handle);

    Event<float> OnChanged;
    Event<float> DragEnded;

    void OnCreate() override { RefreshVisuals(); }

protected:
    uint32_t ExtraPointerKinds() const override { return kPointerDragKinds; }
    void OnPointerEvent(const PointerEvent& e) override;

private:
    void Assign(float v, bool notify);
    float Sanitize(float v) const;
    void RefreshVisuals();
    void SetFromPointer(Vec2 screen);
    float _min = 0, _max = 1, _value = 0;
    bool _whole = false;
    SliderAxis _axis = SliderAxis::Horizontal;
    Ref<Rectangle> _fill, _handle;
};

}  // namespace Engine::Ui
