#pragma once
// What draws meshes: MeshRenderer (one primitive on its own object) and SkinnedMeshRenderer
// (a character: the MeshParts on the bones below it, drawn, coloured, bounded and seen as one).
//
//   { "type": "MeshRenderer", "fields": { "mesh": "box", "material": "simpleFogMat" } }
//   { "type": "MeshRenderer", "fields": { "mesh": "gem", "material": "#56CCF2", "castShadow": true } }
//   { "type": "SkinnedMeshRenderer", "fields": { "materials": ["RunnerBody", "RunnerSkin"], "castShadow": true } }
//   { "type": "MeshPart", "fields": { "mesh": "capsule", "center": [0, -0.14, 0], "size": [0.14, 0.16, 0.14] } }
//
// Every renderer has a world bounding box and a visibility: after each frame's drawing, a
// renderer that was inside the view of some camera and is now inside none calls
// OnBecameInvisible on every component of its object. Visibility is worked out on every
// frame, with or without a window, so headless runs deactivate what leaves the view too.
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace platform {

struct MeshInstance;
struct ShadowBlob;
class RenderSystem;

class Renderer : public Component {
public:
    // The first shared material; setting it replaces the first slot.
    MaterialRef sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetSharedMaterial(MaterialRef material);
    // This renderer's own copy of its first material, made on first use: changing it changes
    // this renderer only. (Renderers that share a material keep sharing the original.)
    Material* material();

    // Per-renderer overrides on top of the materials (an enemy's dead colour). Get copies the
    // renderer's overrides into `block`; Set replaces them with a copy of `block`.
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = properties_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { properties_ = block; }

    // Drawn scaled by this along the object's own axes about its origin (a squash, a stretch):
    // only the picture changes; the object, its bones, its colliders and its bounds stay.
    const Vector3& drawScale() const { return drawScale_; }
    void SetDrawScale(const Vector3& scale) { drawScale_ = scale; }

    // The box around everything this renderer draws, in world space, as of the last frame
    // drawn (or now, before the first one, or when the last frame could tell what it saw
    // without it).
    Bounds bounds() const;
    // Inside the view of at least one camera on the last frame.
    bool isVisible() const { return visible_; }

    // A soft round shadow on the ground below what the renderer draws. [Units: world units]
    bool castShadow() const { return castShadow_; }
    float shadowRadius() const { return shadowRadius_; }
    // Whether round shadows land on this renderer's top (a ground, a tile).
    bool receiveShadows() const { return receiveShadows_; }
    // Shapes the shadow on the ground (its half axes, and whether it is a rectangle) when the
    // renderer knows its own outline: a single primitive does, so a long block gets a long
    // shadow and a turning bar a turning one. By default it stays round, of shadowRadius.
    virtual void ShadowFootprint(ShadowBlob& blob) const;

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // ---- for the render system ----
    // Brings world matrices and bounds up to date for this frame.
    virtual void Prepare() = 0;
    // Adds what to draw; EnsurePrepared ran this frame.
    virtual void Collect(std::vector<MeshInstance>& into) const = 0;
    // A box sure to hold the exact bounds, cheaper to find; false when there is none.
    virtual bool ContainingBounds(Bounds&) const { return false; }
    // This frame's visibility was settled by ContainingBounds: the matrices and exact bounds
    // are worked out only if someone asks for them.
    void DeferPrepare() { deferred_ = true; }
    void EnsurePrepared() const {
        if (!prepared()) const_cast<Renderer*>(this)->Prepare();
    }
    // The exact bounds are worked out for this frame: asking for them costs nothing.
    bool prepared() const { return !deferred_ && boundsValid_; }
    Bounds preparedBounds() const {
        EnsurePrepared();
        return bounds_;
    }
    void SetVisible(bool visible) { visible_ = visible; }
    size_t registrySlot = 0;

protected:
    // The colour and flags a slot draws with, overrides included.
    MeshInstance InstanceFor(int materialIndex, const Matrix4& world, const Mesh* mesh) const;
    const Material& MaterialAt(int index) const;

    std::vector<MaterialRef> materials_;
    MaterialPropertyBlock properties_;
    Bounds bounds_;
    bool boundsValid_ = false;
    bool deferred_ = false;

private:
    bool visible_ = false;
    bool castShadow_ = false;
    bool receiveShadows_ = true;
    float shadowRadius_ = 0.45f;
    bool ownsFirstMaterial_ = false;
    Vector3 drawScale_{1, 1, 1};
};

class MeshRenderer final : public Renderer {
public:
    const Mesh* mesh() const { return mesh_; }
    void SetMesh(const Mesh* mesh) { mesh_ = mesh; }

    void Fields(FieldVisitor& f) override;
    void Start() override;
    void Prepare() override;
    void Collect(std::vector<MeshInstance>& into) const override;
    void ShadowFootprint(ShadowBlob& blob) const override;

private:
    const Mesh* mesh_ = nullptr;
    Matrix4 world_{1.0f};
    // What the prepared bounds were made from.
    const Mesh* preparedMesh_ = nullptr;
    uint32_t preparedVersion_ = 0;
};

// One primitive on a bone of a character, placed in the bone's space: its centre, a turn and
// its size (the primitive's scale). Drawn by the nearest SkinnedMeshRenderer above it, in that
// renderer's material of index `materialIndex`.
class MeshPart final : public Component {
public:
    ~MeshPart() override { ++changes_; }
    const Mesh* mesh() const { return mesh_; }
    void SetMesh(const Mesh* mesh) {
        mesh_ = mesh;
        ++changes_;
    }
    int materialIndex() const { return materialIndex_; }
    void SetPlacement(const Vector3& center, const Quaternion& rotation, const Vector3& size) {
        center_ = center;
        rotation_ = rotation;
        size_ = size;
        PlacementChanged();
    }
    // The part's placement in its bone's space.
    const Matrix4& LocalMatrix() const;
    // Grows with every change of the placement.
    uint32_t placementRevision() const { return placementRevision_; }
    // Grows with every change of any part's mesh or placement, and as parts go: while it
    // stands, every part is where and what it was.
    static uint32_t changesOfAnyPart() { return changes_; }

    void Fields(FieldVisitor& f) override;
    void Start() override;

private:
    const Mesh* mesh_ = nullptr;
    Vector3 center_{0, 0, 0};
    Quaternion rotation_{1, 0, 0, 0};
    Vector3 size_{1, 1, 1};
    int materialIndex_ = 0;
    uint32_t placementRevision_ = 0;
    mutable Matrix4 localMatrix_{1.0f};
    mutable bool localMatrixValid_ = false;

    void PlacementChanged() {
        ++placementRevision_;
        ++changes_;
        localMatrixValid_ = false;
    }
    static inline uint32_t changes_ = 0;
};

class SkinnedMeshRenderer final : public Renderer {
public:
    // The parts drawn, found below this object when it is enabled; call after adding or
    // removing parts in play.
    void RefreshParts();
    const std::vector<Ref<MeshPart>>& parts() const { return parts_; }

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void Prepare() override;
    void Collect(std::vector<MeshInstance>& into) const override;
    // A box about the rig's anchor (the lowest transform above every part) of the farthest
    // any part reaches from it while the bones below it only turn: each part's farthest
    // corner, then each bone's distance from its parent, grown by the bone's largest scale;
    // with this object's own position in it, where the bounds go when no part is drawn.
    bool ContainingBounds(Bounds& box) const override;
    // Every reach times this (1 in play): a test shrinks it to show that a reach too short
    // changes what is seen.
    static void SetReachScale(float scale);

private:
    struct PreparedPart {
        const Mesh* mesh;
        int materialIndex;
        Matrix4 world;
    };
    // What the prepared bounds were made from, one per part: the same stamps again mean the
    // same matrices and bounds, and the work is skipped.
    struct PartStamp {
        const Mesh* mesh = nullptr;  // null: the part is not drawn
        int materialIndex = 0;
        uint32_t placementRevision = 0;
        uint32_t worldVersion = 0;
        friend bool operator==(const PartStamp&, const PartStamp&) = default;
    };
    // A transform on the way from a part up to this renderer, as the reach was measured: while
    // none of them changes its parent, position or scale, the reach stands.
    struct BoneShape {
        const Transform* bone;
        const Transform* parent;
        Vector3 localPosition;
        Vector3 localScale;
    };
    // What the reach was worked out from: a change of any of it means working it out again.
    struct Reach {
        const Transform* anchor = nullptr;  // null: no reach (no parts, or parts gone)
        float radius = 0;                   // in the anchor's space
        uint32_t shapesBelowAnchor = 0;
        uint32_t partChanges = 0;           // as of the last look at the parts
        std::vector<PartStamp> partShapes;  // mesh and placement; the world version unused
        // Each transform once, every one after those below it on its way up.
        std::vector<BoneShape> bones;
    };
    bool ReachHolds() const;
    bool PartsAsMeasured() const;
    bool BonesAsMeasured() const;
    void MeasureReach() const;
    mutable Reach reach_;
    mutable bool reachMeasured_ = false;

    static PartStamp StampOf(const MeshPart* part);
    bool PartsUnchanged() const;

    std::vector<Ref<MeshPart>> parts_;
    std::vector<PreparedPart> prepared_;
    std::vector<PartStamp> stamps_;
    uint32_t preparedOwnVersion_ = 0;
};

}  // namespace platform
