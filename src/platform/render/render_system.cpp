#include "platform/render/render_system.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/text_mesh.h"

namespace platform {
namespace {

// The six planes of a camera's view volume, pointing inwards: a box is outside when it lies
// wholly behind one of them.
class Frustum {
public:
    explicit Frustum(const Matrix4& viewProjection) {
        const Matrix4 m = glm::transpose(viewProjection);  // rows of the matrix
        planes_ = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    }
    enum class Side { Inside, Outside, Across };
    // Where a box lies: wholly inside every plane, wholly behind one, or across one.
    Side Classify(const Bounds& box) const {
        Side side = Side::Inside;
        for (const Vector4& p : planes_) {
            const Vector3 n(p);
            const float reach = glm::dot(glm::abs(n), box.extents);
            const float distance = glm::dot(n, box.center) + p.w;
            if (distance + reach < 0) return Side::Outside;
            if (distance - reach < 0) side = Side::Across;
        }
        return side;
    }
    bool Intersects(const Bounds& box) const { return Classify(box) != Side::Outside; }

private:
    std::array<Vector4, 6> planes_;
};

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

constexpr float kShadowReachAbove = 0.35f;  // a foot may dip this far into the ground [Units: world units]

// Ground-like renderers are wide and flat enough to carry a shadow; small props are not.
constexpr float kReceiverHalfWidth = 0.75f;  // [Units: world units] least half extent in x and z
bool WideEnough(const Bounds& b) { return b.extents.x >= kReceiverHalfWidth && b.extents.z >= kReceiverHalfWidth; }

// A renderer whose exact bounds this frame did not need yet (a character out of view) that
// may carry shadows: judged by a box sure to hold its bounds until a shadow may land on it. A
// character is rarely under anyone's feet, so most of them never need their exact bounds.
struct BoxedReceiver {
    const Renderer* renderer;
    Bounds containing;
    enum class State { Unknown, Wide, TooNarrow } state = State::Unknown;
};

// Whether a shadow falling from `feet` may land on a top inside `box`, higher than `groundY`:
// when `box` only holds the exact bounds, a no is sure and a yes asks for the exact test.
bool MayCarry(const Bounds& box, const Vector3& feet, float groundY) {
    if (box.min().y > feet.y + kShadowReachAbove || box.max().y <= groundY) return false;
    return std::abs(feet.x - box.center.x) <= box.extents.x && std::abs(feet.z - box.center.z) <= box.extents.z;
}

// The highest top under `feet` so far: `top` of `b` replaces `groundY` when it is no higher
// than the feet reach and `feet` stand over the box.
void LandOn(const Bounds& b, const Vector3& feet, float& groundY) {
    const float top = b.max().y;
    if (top > feet.y + kShadowReachAbove || top <= groundY) return;
    if (std::abs(feet.x - b.center.x) > b.extents.x || std::abs(feet.z - b.center.z) > b.extents.z) return;
    groundY = top;
}

// The boxed receivers in order of their boxes' centres along z (the course runs along z), and
// how far any of the boxes reaches in z: only those within that of the feet can carry.
struct BoxedReceivers {
    std::vector<BoxedReceiver> list;
    float reachZ = 0;

    void Sort() {
        std::sort(list.begin(), list.end(),
                  [](const BoxedReceiver& a, const BoxedReceiver& b) { return a.containing.center.z < b.containing.center.z; });
    }
    void Carry(const Renderer* caster, const Vector3& feet, float& groundY) {
        const auto first = std::lower_bound(list.begin(), list.end(), feet.z - reachZ,
                                            [](const BoxedReceiver& r, float z) { return r.containing.center.z < z; });
        for (auto it = first; it != list.end() && it->containing.center.z <= feet.z + reachZ; ++it) {
            if (it->renderer == caster || it->state == BoxedReceiver::State::TooNarrow) continue;
            if (!MayCarry(it->containing, feet, groundY)) continue;
            const Bounds b = it->renderer->preparedBounds();
            if (it->state == BoxedReceiver::State::Unknown) {
                it->state = WideEnough(b) ? BoxedReceiver::State::Wide : BoxedReceiver::State::TooNarrow;
                if (it->state == BoxedReceiver::State::TooNarrow) continue;
            }
            LandOn(b, feet, groundY);
        }
    }
};

constexpr float kShadowFadeHeight = 6;      // the shadow is gone this far above the ground
constexpr float kShadowAlpha = 0.32f;
constexpr float kBoxShadowAlpha = 0.45f;  // darkest at a block's foot, where little of it shows
constexpr float kShadowLift = 0.02f;        // above the surface, against z-fighting
// Beyond this depth round shapes are drawn with their coarse twins; a character there is
// about a tenth of a phone screen tall. [Units: world units]
constexpr float kDistantDepth = 30;

}  // namespace

RenderSystem& RenderSystem::Current() { return Engine::Current().Module<RenderSystem>(); }

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) { backend_ = std::move(backend); }

void RenderSystem::Add(Renderer* renderer) {
    renderer->registrySlot = renderers_.size();
    renderers_.push_back(renderer);
}

void RenderSystem::Remove(Renderer* renderer) {
    const size_t slot = renderer->registrySlot;
    if (slot >= renderers_.size() || renderers_[slot] != renderer) return;
    renderers_[slot] = renderers_.back();
    renderers_[slot]->registrySlot = slot;
    renderers_.pop_back();
}

void RenderSystem::Remove(Light* light) { EraseOne(lights_, light); }
void RenderSystem::Remove(TextMesh* text) { EraseOne(texts_, text); }
void RenderSystem::Remove(ParticleSystem* system) { EraseOne(particles_, system); }

CameraView ViewOf(const Camera& camera, const RenderSettingsState& settings) {
    CameraView view;
    const Vector3 jolt = camera.viewJolt();
    view.view = camera.worldToCameraMatrix();
    view.view[3] -= Vector4(jolt, 0);  // the eye moved by the jolt: every point the opposite way
    view.projection = camera.projectionMatrix();
    const Transform& t = *camera.transform();
    view.position = t.position() + t.right() * jolt.x + t.up() * jolt.y + t.forward() * jolt.z;
    view.right = t.right();
    view.up = t.up();
    view.forward = t.forward();
    view.nearClip = camera.nearClipPlane();
    view.farClip = camera.farClipPlane();
    view.clearColor = settings.fog ? settings.fogColor : camera.backgroundColor();
    view.wantsDepthTexture = camera.depthTextureMode() != DepthTextureMode::None;
    return view;
}

namespace {

// A box sure to hold the renderer's bounds settles most renderers: wholly inside a view, or
// wholly outside every view. Only one across a plane needs its exact bounds.
bool Seen(Renderer& renderer, const std::vector<Frustum>& frusta, bool useContaining) {
    Bounds containing;
    if (useContaining && renderer.ContainingBounds(containing)) {
        bool across = false;
        for (const Frustum& frustum : frusta) {
            const Frustum::Side side = frustum.Classify(containing);
            if (side == Frustum::Side::Inside) {
                renderer.DeferPrepare();
                return true;
            }
            across = across || side == Frustum::Side::Across;
        }
        if (!across) {
            renderer.DeferPrepare();
            return false;
        }
    }
    renderer.Prepare();
    const Bounds bounds = renderer.preparedBounds();
    for (const Frustum& frustum : frusta) {
        if (frustum.Intersects(bounds)) return true;
    }
    return false;
}

}  // namespace

void RenderSystem::UpdateVisibility(const std::vector<Camera*>& cameras) {
    std::vector<Frustum> frusta;
    frusta.reserve(cameras.size());
    for (const Camera* camera : cameras) {
        frusta.emplace_back(camera->projectionMatrix() * camera->worldToCameraMatrix());
    }
    int visibleCount = 0;
    for (Renderer* renderer : renderers_) {
        const bool seen = Seen(*renderer, frusta, useContainingBounds_);
        if (renderer->isVisible() && !seen) becameInvisible_.emplace_back(renderer);
        renderer->SetVisible(seen);
        visibleCount += seen ? 1 : 0;
    }
    stats_.visibleRenderers = visibleCount;
}

LightingState RenderSystem::Lighting() const {
    LightingState lighting;
    lighting.ambient = settings_.ambientLight;
    lighting.fog = settings_.fog;
    lighting.fogColor = settings_.fogColor;
    lighting.fogStart = settings_.fogStartDistance;
    lighting.fogEnd = settings_.fogEndDistance;
    lighting.groundLineX = settings_.groundLineX;
    lighting.groundBands = settings_.groundBands;
    lighting.groundTint = settings_.groundTint;
    lighting.floor = settings_.floor;
    lighting.floorHeight = settings_.floorHeight;
    lighting.floorShade = settings_.floorShade;
    lighting.floorFogLimit = settings_.floorFogLimit;
    lighting.rimOutlineColor = settings_.rimOutlineColor;
    lighting.rimOutlineWidth = settings_.rimOutlineWidth;
    // Without a light: a warm sun from above, a little from the left and from behind the view,
    // strong beside the sky so that faces turned from it read clearly darker.
    lighting.lightDirection = glm::normalize(Vector3(0.35f, -1.0f, 0.55f));
    lighting.lightColor = {0.78f, 0.75f, 0.7f, 1};
    for (const Light* light : lights_) {
        lighting.lightDirection = glm::normalize(light->transform()->forward());
        const float k = light->intensity();
        lighting.lightColor = {light->color().r * k, light->color().g * k, light->color().b * k, 1};
        break;
    }
    return BalanceLight(lighting);
}

void RenderSystem::CollectShadows() {
    // Ground and props by their exact bounds.
    struct ExactReceiver {
        const Renderer* renderer;
        Bounds box;
    };
    std::vector<ExactReceiver> receivers;
    BoxedReceivers boxed;
    for (const Renderer* renderer : renderers_) {
        if (!renderer->receiveShadows()) continue;
        Bounds containing;
        if (useContainingBounds_ && !renderer->prepared() && renderer->ContainingBounds(containing)) {
            // Too narrow even as the box about it: the exact bounds are narrower still.
            if (!WideEnough(containing)) continue;
            boxed.list.push_back({renderer, containing});
            boxed.reachZ = std::max(boxed.reachZ, containing.extents.z);
            continue;
        }
        const Bounds b = renderer->preparedBounds();
        if (WideEnough(b)) receivers.push_back({renderer, b});
    }
    boxed.Sort();
    for (const Renderer* caster : renderers_) {
        if (!caster->castShadow() || !caster->isVisible()) continue;
        // Under the drawn body rather than its object: a ragdoll's parts leave their root behind.
        const Bounds body = caster->preparedBounds();
        const Vector3 feet(body.center.x, body.min().y, body.center.z);
        // The highest top in reach under the feet, whichever receiver it is.
        float groundY = -INFINITY;
        for (const ExactReceiver& receiver : receivers) {
            if (receiver.renderer != caster) LandOn(receiver.box, feet, groundY);
        }
        boxed.Carry(caster, feet, groundY);
        if (groundY == -INFINITY) continue;
        const float height = std::max(0.0f, feet.y - groundY);
        const float fade = 1 - std::min(1.0f, height / kShadowFadeHeight);
        if (fade <= 0) continue;
        // Higher up, the shadow shrinks and fades.
        const float size = 0.6f + 0.4f * fade;
        ShadowBlob blob{{feet.x, groundY + kShadowLift, feet.z}, {caster->shadowRadius(), 0, 0}, {0, 0, caster->shadowRadius()}, 0};
        caster->ShadowFootprint(blob);
        blob.across *= size;
        blob.along *= size;
        blob.alpha = (blob.box ? kBoxShadowAlpha : kShadowAlpha) * fade;
        frame_.shadows.push_back(blob);
    }
}

void RenderSystem::BuildFrame(const std::vector<Camera*>& cameras) {
    frame_.Clear();
    frame_.screenSize = Engine::Current().screenSize();
    frame_.lighting = Lighting();
    frame_.time = static_cast<float>(Engine::Current().time().time());
    for (const Camera* camera : cameras) frame_.cameras.push_back(ViewOf(*camera, settings_));
    const CameraView* eye = frame_.cameras.empty() ? nullptr : &frame_.cameras.front();
    for (const Renderer* renderer : renderers_) {
        if (!renderer->isVisible()) continue;
        renderer->EnsurePrepared();
        const size_t first = frame_.instances.size();
        renderer->Collect(frame_.instances);
        const Bounds b = renderer->preparedBounds();
        if (!eye || glm::dot(b.center - eye->position, eye->forward) < kDistantDepth) continue;
        for (size_t i = first; i < frame_.instances.size(); ++i) {
            MeshInstance& instance = frame_.instances[i];
            if (instance.mesh && instance.mesh->distant) instance.mesh = instance.mesh->distant;
        }
    }
    CollectShadows();
    for (const TextMesh* text : texts_) text->Collect(frame_.glyphs);
    if (!frame_.cameras.empty()) {
        for (const ParticleSystem* system : particles_) system->Collect(frame_.cameras.front(), frame_.particles);
    }
    ui_.Build(frame_.ui);
    stats_.instances = static_cast<int>(frame_.instances.size());
}

void RenderSystem::Render() {
    const std::vector<Camera*> cameras = Camera::allCameras();
    UpdateVisibility(cameras);
    if (!backend_) return;
    BuildFrame(cameras);
    stats_.drawCalls = 0;
    backend_->Draw(frame_, stats_);
}

void RenderSystem::DeliverVisibility() {
    std::vector<Ref<Renderer>> pending;
    pending.swap(becameInvisible_);
    for (const Ref<Renderer>& ref : pending) {
        Renderer* renderer = ref.get();
        if (!renderer || renderer->isVisible() || !renderer->isActiveAndEnabled()) continue;
        GameObject* object = renderer->gameObject();
        // Copied first: a handler may add or remove components, or deactivate the object.
        std::vector<Ref<Component>> targets;
        for (const auto& component : object->components()) targets.emplace_back(component.get());
        for (const Ref<Component>& target : targets) {
            if (Component* component = target.get(); component && component->enabled()) component->OnBecameInvisible();
        }
    }
}

void RenderSystem::SceneUnloaded() {
    settings_ = RenderSettingsState{};
    becameInvisible_.clear();
}

}  // namespace platform
