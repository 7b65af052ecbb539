#pragma once
// A skeleton drawn inside an interface rectangle (portraits, the card guide): scaled uniformly to
// fit the rectangle and centred, tinted by the graphic's colour. It plays on real (unscaled) time,
// so it keeps moving while the game is paused.
#include <memory>
#include <string>
#include <string_view>

#include "skeleton/AnimationState.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonPose.h"
#include "ui/Image.h"

namespace Engine::Ui {

class SkeletonImage : public TextureImage {
    BF_COMPONENT(SkeletonImage)
public:
    SkeletonImage();
    SkeletonImage(const SkeletonImage& o);
    ~SkeletonImage() override;

    // Takes effect on Rebuild (or creation).
    void SetData(std::shared_ptr<const SkeletonData> data) { _data = std::move(data); }
    const std::shared_ptr<const SkeletonData>& Data() const { return _data; }
    void SetStartAnimation(std::string name, bool loop = true) { _start = std::move(name); _startLoop = loop; }
    const std::string& StartAnimation() const { return _start; }
    // Fresh tracks from the data, the start animation playing, the fit recomputed.
    void Rebuild();

    AnimHandle Play(int track, std::string_view name, bool loop) { return _state->Play(track, name, loop); }
    AnimationState& State() { return *_state; }
    const SkeletonPose& Pose() const { return _pose; }

    // Advances by dt and re-poses (the skeleton phase calls it with the real frame time).
    void Step(float dt);
    void OnCreate() override;

protected:
    void Build(VertexStream& out, const ::Engine::Rect& local) override;
    bool NeedsRebuild() const override { return _poseChanged; }

private:
    std::shared_ptr<const SkeletonData> _data;
    std::string _start;
    bool _startLoop = true;
    std::shared_ptr<AnimationState> _state;
    SkeletonPose _pose;
    ::Engine::Rect _fit;   // skeleton-space rectangle that maps onto the graphic's rectangle
    bool _poseChanged = true;
};

}  // namespace Engine::Ui
