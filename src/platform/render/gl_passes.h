#pragma once
// The passes a frame is drawn in, each a function over what the frame was packed into; the
// order they run in is GlRenderer's Draw (gl_renderer.cpp). Each pass sets the GL state it
// needs and says what it leaves behind.
#include "platform/render/draw_list.h"
#include "platform/render/gl.h"
#include "platform/render/gl_frame_pack.h"
#include "platform/render/gl_gpu_buffers.h"
#include "platform/render/gl_renderer_programs.h"

namespace platform {

// What every pass of one frame draws from.
struct PassContext {
    const DrawList& frame;
    const RendererPrograms& programs;
    GpuBuffers& gpu;
    const FramePack& pack;
    Vector2 screen;  // [Units: pixels]
};

// The camera's uniforms of a program in use; the light's, the fog's and the ground lines'.
void BindCamera(const Program& program, const CameraView& camera);
void BindLighting(const Program& program, const DrawList& frame);

// The opaque scene's depth into the depth texture, then target bound again. Needs the depth
// programs built.
void DepthPass(const PassContext& pass, const CameraView& camera, GLint target);
// The first camera clears colour and depth, later ones only depth; leaves depth testing and
// writing on, blending off, back faces culled.
void ClearPass(const CameraView& camera, bool first);
// Opaque meshes: instanced, the batch (plain, grounds, special surfaces), instanced special.
void OpaquePass(const PassContext& pass, const CameraView& camera);
// The rim-lit meshes (the runner), after everything else opaque: a see-through silhouette
// wherever something already drawn covers them, then themselves.
void RimPass(const PassContext& pass, const CameraView& camera);
// The floor below the world (RenderSettings), where nothing else is drawn.
void BackdropPass(const PassContext& pass, const CameraView& camera);
// Blending on, depth writes and culling off, the depth texture bound if drawn, the pack's
// effects uploaded: for the shadow, transparent and overlay passes. EndBlendedPasses writes
// depth again.
void BeginBlendedPasses(const PassContext& pass, bool haveDepth);
void EndBlendedPasses();
// Contact shadows lying on the ground.
void ShadowPass(const PassContext& pass, const CameraView& camera, bool haveDepth);
// See-through meshes, far to near.
void TransparentPass(const PassContext& pass, const CameraView& camera);
// World text and particles, over everything else of the camera.
void OverlayPass(const PassContext& pass, const CameraView& camera, bool haveDepth);
// The picture drawn with one sample a pixel (bound to the picture's unit) into the bound
// framebuffer, its stair-steps smoothed. Needs the smoothing's program built.
void SmoothEdgesPass(const PassContext& pass);
// The canvas, over every camera, without depth.
void UiPass(const PassContext& pass);

}  // namespace platform
