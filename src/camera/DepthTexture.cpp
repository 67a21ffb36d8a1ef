/*
 * Requests the depth mode once at start; without a camera nothing happens.
 */
#include "camera/DepthTexture.h"

#include "platform/core/registry.h"

REGISTER_COMPONENT(DepthTexture);

void DepthTexture::Start() {
    cam = GetComponent<platform::Camera>();
    if (cam) cam->SetDepthTextureMode(platform::DepthTextureMode::Depth);
}
