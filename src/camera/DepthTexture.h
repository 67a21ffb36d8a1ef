#pragma once
// Asks the camera on its object to render a depth texture.
#include "platform/core/component.h"
#include "platform/render/camera.h"

class DepthTexture : public platform::Component {
public:
    void Start() override;

    platform::Ref<platform::Camera> cam;
};
