#include "platform/render/renderer.h"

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
    // The box's centre moves with the matrix; its extents are the absolute matrix times the extents.
    const Vector3 center = Vector3(world * Vector4(mesh.bounds.center, 1));
    const Matrix4 absolute(glm::abs(world[0]), glm::abs(world[1]), glm::abs(world[2]), Vector4(0, 0, 0, 1));
    const Vector3 extents = Vector3(absolute * Vector4(mesh.bounds.extents, 0));
    Bounds bounds;
    bounds.center = center;
    bounds.extents = extents;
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
    instance.color = material.color();
    properties_.TryGetColor(Material::kColor, instance.color);
    instance.lit = material.lit();
    instance.fog = material.fog();
    instance.surface = material.surface();
    return instance;
}

Bounds Renderer::bounds() const {
    if (!boundsValid_) const_cast<Renderer*>(this)->Prepare();
    return bounds_;
}

void Renderer::Fields(FieldVisitor& f) {
    f("castShadow", castShadow_);
    f("shadowRadius", shadowRadius_);
    f("receiveShadows", receiveShadows_);
}

bool Renderer::ShadowFootprint(Vector3&, Vector3&) const { return false; }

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
    world_ = transform()->localToWorldMatrix();
    if (mesh_) {
        bounds_ = WorldBoundsOf(*mesh_, world_);
    } else {
        bounds_ = Bounds(transform()->position(), Vector3(0));
    }
    boundsValid_ = true;
}

// The mesh's own x and z half extents carried into the world and laid flat; a soft edge grows
// the shadow a little past the outline, as a contact shadow spreads.
bool MeshRenderer::ShadowFootprint(Vector3& across, Vector3& along) const {
    if (!mesh_) return false;
    constexpr float kSpread = 1.25f;
    const Vector3 half = mesh_->bounds.extents * kSpread;
    across = Vector3(world_[0]) * half.x;
    along = Vector3(world_[2]) * half.z;
    across.y = along.y = 0;
    return true;
}

void MeshRenderer::Collect(std::vector<MeshInstance>& into) const {
    if (mesh_) into.push_back(InstanceFor(0, world_, mesh_));
}

// ---- MeshPart ----

Matrix4 MeshPart::LocalMatrix() const {
    Matrix4 m = glm::mat4_cast(glm::normalize(rotation_));
    m[0] *= size_.x;
    m[1] *= size_.y;
    m[2] *= size_.z;
    m[3] = Vector4(center_, 1);
    return m;
}

void MeshPart::Fields(FieldVisitor& f) {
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

void SkinnedMeshRenderer::Prepare() {
    prepared_.clear();
    bool any = false;
    Bounds total;
    for (const Ref<MeshPart>& ref : parts_) {
        const MeshPart* part = ref.get();
        if (!part || !part->mesh() || !part->gameObject()->activeInHierarchy() || !part->enabled()) continue;
        const Matrix4 world = part->transform()->localToWorldMatrix() * part->LocalMatrix();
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

void SkinnedMeshRenderer::Collect(std::vector<MeshInstance>& into) const {
    for (const PreparedPart& part : prepared_) into.push_back(InstanceFor(part.materialIndex, part.world, part.mesh));
}

}  // namespace platform
