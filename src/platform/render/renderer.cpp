#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/draw_list.h"
#include "platform/render/render_system.h"

namespace platform {

REGISTER_COMPONENT(MeshRenderer);
REGISTER_COMPONENT(SkinnedMeshRenderer);
REGISTER_COMPONENT(MeshPart);

namespace {

const Material& DefaultMaterial() {
    static const Material material("Default");
    return material;
}

Bounds WorldBoundsOf(const Mesh& mesh, const Matrix4& world) {
    // The box's centre moves with the matrix; its extents are the absolute matrix times the
    // extents. Three-wide, for an affine matrix, with the terms summed as the full matrix times
    // vector sums them: the same values.
    const Vector3& c = mesh.bounds.center;
    const Vector3& e = mesh.bounds.extents;
    const Vector3 x(world[0]), y(world[1]), z(world[2]), t(world[3]);
    Bounds bounds;
    bounds.center = (x * c.x + y * c.y) + (z * c.z + t);
    bounds.extents = (glm::abs(x) * e.x + glm::abs(y) * e.y) + glm::abs(z) * e.z;
    return bounds;
}

}  // namespace

// ---- Renderer ----

void Renderer::SetSharedMaterial(MaterialRef material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_.front() = std::move(material);
    }
    ownsFirstMaterial_ = false;
}

Material* Renderer::material() {
    if (!ownsFirstMaterial_) {
        MaterialRef own = sharedMaterial() ? sharedMaterial()->Clone() : std::make_shared<Material>("Default (Instance)");
        SetSharedMaterial(std::move(own));
        ownsFirstMaterial_ = true;
    }
    return materials_.front().get();
}

const Material& Renderer::MaterialAt(int index) const {
    if (index >= 0 && index < static_cast<int>(materials_.size()) && materials_[static_cast<size_t>(index)]) {
        return *materials_[static_cast<size_t>(index)];
    }
    if (!materials_.empty() && materials_.front()) return *materials_.front();
    return DefaultMaterial();
}

MeshInstance Renderer::InstanceFor(int materialIndex, const Matrix4& world, const Mesh* mesh) const {
    const Material& material = MaterialAt(materialIndex);
    MeshInstance instance;
    instance.mesh = mesh;
    instance.world = world;
    if (drawScale_ != Vector3(1, 1, 1)) {
        const Matrix4 object = transform()->localToWorldMatrix();
        Matrix4 scale(1);
        for (int axis = 0; axis < 3; ++axis) scale[axis][axis] = drawScale_[axis];
        instance.world = object * scale * glm::inverse(object) * world;
    }
    instance.color = material.color();
    properties_.TryGetColor(Material::kColor, instance.color);
    instance.lit = material.lit();
    instance.fog = material.fog() ? material.fogLimit() : 0.0f;
    instance.surface = material.surface();
    return instance;
}

Bounds Renderer::bounds() const {
    EnsurePrepared();
    return bounds_;
}

void Renderer::Fields(FieldVisitor& f) {
    f("castShadow", castShadow_);
    f("shadowRadius", shadowRadius_);
    f("receiveShadows", receiveShadows_);
}

void Renderer::ShadowFootprint(ShadowBlob&) const {}

void Renderer::OnEnable() { RenderSystem::Current().Add(this); }

void Renderer::OnDisable() {
    RenderSystem::Current().Remove(this);
    visible_ = false;
    boundsValid_ = false;
}

// ---- MeshRenderer ----

void MeshRenderer::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("mesh", mesh_);
    if (materials_.empty()) materials_.resize(1);
    f("material", materials_.front());
}

void MeshRenderer::Start() {
    if (!mesh_) Log::Error(Concat(gameObject()->Path(), ": MeshRenderer has no mesh; it draws nothing"));
}

void MeshRenderer::Prepare() {
    // Unmoved and unchanged since the last time: the bounds still hold.
    const uint32_t version = transform()->worldVersion();
    if (boundsValid_ && version == preparedVersion_ && mesh_ == preparedMesh_) return;
    preparedVersion_ = version;
    preparedMesh_ = mesh_;
    world_ = transform()->localToWorldMatrix();
    if (mesh_) {
        bounds_ = WorldBoundsOf(*mesh_, world_);
    } else {
        bounds_ = Bounds(transform()->position(), Vector3(0));
    }
    boundsValid_ = true;
}

// The mesh's own x and z half extents carried into the world and laid flat, grown so that the
// soft edge reaches past the outline on every side, as a contact shadow spreads. A box casts a
// rectangle; a round or cut shape an oval about its outline.
void MeshRenderer::ShadowFootprint(ShadowBlob& blob) const {
    if (!mesh_) return;
    constexpr float kOvalOverBox = 1.3f;  // an oval through a box's corners is √2 wider; its soft rim eats some
    constexpr float kSpread = 1.1f;       // [Units: world units] past the outline
    const bool box = mesh_->name == "box";
    const Vector3 x = Vector3(world_[0]) * mesh_->bounds.extents.x;
    const Vector3 z = Vector3(world_[2]) * mesh_->bounds.extents.z;
    const Vector3 across(x.x, 0, x.z), along(z.x, 0, z.z);
    const float acrossLength = glm::length(across), alongLength = glm::length(along);
    if (acrossLength < 1e-4f || alongLength < 1e-4f) return;  // stood on end: keep the round one
    // A small thing spreads less: a gem's shadow stays a spot, a long bar's a strip.
    const float spread = std::min(kSpread, 0.6f * std::max(acrossLength, alongLength));
    const float grow = box ? 1.0f : kOvalOverBox;
    blob.across = across * ((acrossLength * grow + spread) / acrossLength);
    blob.along = along * ((alongLength * grow + spread) / alongLength);
    blob.box = box;
}

void MeshRenderer::Collect(std::vector<MeshInstance>& into) const {
    if (mesh_) into.push_back(InstanceFor(0, world_, mesh_));
}

// ---- MeshPart ----

const Matrix4& MeshPart::LocalMatrix() const {
    if (!localMatrixValid_) {
        Matrix4 m = glm::mat4_cast(glm::normalize(rotation_));
        m[0] *= size_.x;
        m[1] *= size_.y;
        m[2] *= size_.z;
        m[3] = Vector4(center_, 1);
        localMatrix_ = m;
        localMatrixValid_ = true;
    }
    return localMatrix_;
}

void MeshPart::Fields(FieldVisitor& f) {
    PlacementChanged();  // loading and cloning write the fields below
    f("mesh", mesh_);
    f("center", center_);
    f("rotation", rotation_);
    f("size", size_);
    f("materialIndex", materialIndex_);
}

void MeshPart::Start() {
    if (!mesh_) Log::Error(Concat(gameObject()->Path(), ": MeshPart has no mesh; it draws nothing"));
    if (!GetComponentInParent<SkinnedMeshRenderer>()) {
        Log::Error(Concat(gameObject()->Path(), ": MeshPart has no SkinnedMeshRenderer on or above its object; it is never drawn"));
    }
}

// ---- SkinnedMeshRenderer ----

void SkinnedMeshRenderer::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("materials", materials_);
}

void SkinnedMeshRenderer::RefreshParts() {
    parts_.clear();
    stamps_.clear();
    boundsValid_ = false;
    reachMeasured_ = false;
    for (MeshPart* part : GetComponentsInChildren<MeshPart>(true)) {
        // A part belongs to the nearest renderer above it, so characters can be nested.
        if (part->GetComponentInParent<SkinnedMeshRenderer>() == this) parts_.emplace_back(part);
    }
}

void SkinnedMeshRenderer::OnEnable() {
    RefreshParts();
    for (const Ref<MeshPart>& part : parts_) {
        const int index = part->materialIndex();
        if (index < 0 || (index >= static_cast<int>(materials_.size()) && index > 0)) {
            Log::Error(Concat(part->gameObject()->Path(), ": MeshPart materialIndex ", index, " is outside the ",
                              materials_.size(), " materials of ", gameObject()->Path(), "; using the first"));
        }
    }
    Renderer::OnEnable();
}

SkinnedMeshRenderer::PartStamp SkinnedMeshRenderer::StampOf(const MeshPart* part) {
    if (!part || !part->mesh() || !part->gameObject()->activeInHierarchy() || !part->enabled()) return {};
    return {part->mesh(), part->materialIndex(), part->placementRevision(), part->transform()->worldVersion()};
}

bool SkinnedMeshRenderer::PartsUnchanged() const {
    if (stamps_.size() != parts_.size() || transform()->worldVersion() != preparedOwnVersion_) return false;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (!(StampOf(parts_[i].get()) == stamps_[i])) return false;
    }
    return true;
}

void SkinnedMeshRenderer::Prepare() {
    deferred_ = false;
    // A character standing unanimated keeps its matrices and bounds from the last time.
    if (boundsValid_ && PartsUnchanged()) return;
    stamps_.resize(parts_.size());
    preparedOwnVersion_ = transform()->worldVersion();
    prepared_.clear();
    bool any = false;
    Bounds total;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const MeshPart* part = parts_[i].get();
        stamps_[i] = StampOf(part);
        if (!stamps_[i].mesh) continue;  // not drawn
        const Matrix4 world = AffineProduct(part->transform()->localToWorldMatrix(), part->LocalMatrix());
        prepared_.push_back({part->mesh(), part->materialIndex(), world});
        const Bounds partBounds = WorldBoundsOf(*part->mesh(), world);
        if (any) {
            total.Encapsulate(partBounds);
        } else {
            total = partBounds;
            any = true;
        }
    }
    bounds_ = any ? total : Bounds(transform()->position(), Vector3(0));
    boundsValid_ = true;
}

namespace {

// The farthest corner of a part's box from its bone, in the bone's space.
float PartReach(const MeshPart& part) {
    const Matrix4& local = part.LocalMatrix();
    const Vector3& c = part.mesh()->bounds.center;
    const Vector3& e = part.mesh()->bounds.extents;
    float farthest = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 sign(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
        farthest = std::max(farthest, glm::length(Vector3(local * Vector4(c + sign * e, 1))));
    }
    return farthest;
}

float& ReachScale() {
    static float scale = 1;
    return scale;
}

float LargestScale(const Transform& t) {
    const Vector3 s = glm::abs(t.localScale());
    return std::max(s.x, std::max(s.y, s.z));
}

// The transforms from `from` up to `top`, both included; empty when `top` is not above.
std::vector<const Transform*> ChainUpTo(const Transform* from, const Transform* top) {
    std::vector<const Transform*> chain;
    for (const Transform* t = from; t; t = t->parent()) {
        chain.push_back(t);
        if (t == top) return chain;
    }
    return {};
}

}  // namespace

void SkinnedMeshRenderer::SetReachScale(float scale) { ReachScale() = scale; }

void SkinnedMeshRenderer::MeasureReach() const {
    reach_ = Reach{};
    reach_.partChanges = MeshPart::changesOfAnyPart();
    reachMeasured_ = true;
    // The anchor: the lowest transform on every drawn part's chain to this renderer.
    std::vector<std::vector<const Transform*>> chains;
    for (const Ref<MeshPart>& ref : parts_) {
        const MeshPart* part = ref.get();
        if (!part) return;  // a part gone: no reach until the parts are found again
        if (!part->mesh()) continue;
        chains.push_back(ChainUpTo(part->transform(), transform()));
        if (chains.back().empty()) return;
    }
    if (chains.empty()) return;
    const Transform* anchor = transform();
    const std::vector<const Transform*>& first = chains.front();
    for (size_t depth = 1; depth < first.size(); ++depth) {
        const Transform* candidate = first[first.size() - 1 - depth];
        bool shared = true;
        for (const auto& chain : chains) shared = shared && chain.size() > depth && chain[chain.size() - 1 - depth] == candidate;
        if (!shared) break;
        anchor = candidate;
    }
    float radius = 0;
    size_t drawn = 0;
    for (const Ref<MeshPart>& ref : parts_) {
        const MeshPart* part = ref.get();
        reach_.partShapes.push_back({part->mesh(), part->materialIndex(), part->placementRevision(), 0});
        if (!part->mesh()) continue;
        float r = PartReach(*part);
        for (const Transform* bone : chains[drawn++]) {
            if (bone == anchor) break;
            r = glm::length(bone->localPosition()) + LargestScale(*bone) * r;
        }
        radius = std::max(radius, r);
    }
    reach_.anchor = anchor;
    reach_.radius = radius;
    reach_.shapesBelowAnchor = anchor->shapeRevisionBelow();
    for (const auto& chain : chains) {
        for (const Transform* bone : chain) {
            if (bone == transform()) break;
            const bool known = std::any_of(reach_.bones.begin(), reach_.bones.end(), [&](const BoneShape& b) { return b.bone == bone; });
            if (!known) reach_.bones.push_back({bone, bone->parent(), bone->localPosition(), bone->localScale()});
        }
    }
}

bool SkinnedMeshRenderer::BonesAsMeasured() const {
    // In order, so a bone is looked at only after those below it were found where they were:
    // a bone that was destroyed took them along, and the parts on them with it.
    for (const BoneShape& b : reach_.bones) {
        if (b.bone->parent() != b.parent || b.bone->localPosition() != b.localPosition || b.bone->localScale() != b.localScale) {
            return false;
        }
    }
    return true;
}

bool SkinnedMeshRenderer::PartsAsMeasured() const {
    if (reach_.partShapes.size() != parts_.size()) return false;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const MeshPart* part = parts_[i].get();
        if (!part) return false;
        const PartStamp& was = reach_.partShapes[i];
        if (part->mesh() != was.mesh || part->placementRevision() != was.placementRevision) return false;
    }
    return true;
}

bool SkinnedMeshRenderer::ReachHolds() const {
    if (!reachMeasured_) return false;
    // Parts seldom change in play: while none anywhere did, these are not looked at.
    if (reach_.partChanges != MeshPart::changesOfAnyPart()) {
        if (!PartsAsMeasured()) return false;
        reach_.partChanges = MeshPart::changesOfAnyPart();
    }
    // Anything below the anchor that moves or grows counts, characters riding on this one too:
    // then only the bones on the parts' ways up are looked at.
    if (reach_.anchor && reach_.anchor->shapeRevisionBelow() != reach_.shapesBelowAnchor) {
        if (!BonesAsMeasured()) return false;
        reach_.shapesBelowAnchor = reach_.anchor->shapeRevisionBelow();
    }
    return true;
}

bool SkinnedMeshRenderer::ContainingBounds(Bounds& box) const {
    if (!ReachHolds()) MeasureReach();
    if (!reach_.anchor) return false;
    // The anchor's ball carried into the world is an ellipsoid; its box's half extents are the
    // radius times the lengths of the matrix's rows. Grown a little, so that rounding in the
    // exact test can never land on the other side of a plane.
    const Matrix4& world = reach_.anchor->localToWorldMatrix();
    const Vector3 rows(glm::length(Vector3(world[0][0], world[1][0], world[2][0])),
                       glm::length(Vector3(world[0][1], world[1][1], world[2][1])),
                       glm::length(Vector3(world[0][2], world[1][2], world[2][2])));
    constexpr float kRelativeMargin = 1.01f;
    constexpr float kMargin = 1e-3f;  // [Units: world units]
    box.center = Vector3(world[3]);
    box.extents = rows * (reach_.radius * ReachScale() * kRelativeMargin) + Vector3(kMargin);
    // With every part hidden the bounds shrink to this object's position: held too.
    if (reach_.anchor != transform()) box.Encapsulate(Bounds(transform()->position(), Vector3(0)));
    return true;
}

void SkinnedMeshRenderer::Collect(std::vector<MeshInstance>& into) const {
    for (const PreparedPart& part : prepared_) into.push_back(InstanceFor(part.materialIndex, part.world, part.mesh));
}

}  // namespace platform
