#pragma once
// A joint for ragdoll bones: ties this object's rigid body to a connected body at an anchor,
// letting it twist about `axis` between a low and a high limit and swing about `swingAxis`
// (swing 1) and about axis x swingAxis (swing 2) within symmetric limits.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace platform {

class Rigidbody;

struct SoftJointLimit {
    float limit = 0;            // [Units: degrees] twist limits in [-177, 177], swing limits in [0, 177]
    float bounciness = 0;       // [Limits: 0..1] share of the speed kept when the limit is hit
    float contactDistance = 0;  // [Units: degrees] [Limits: >= 0] how early the limit starts to act
    friend bool operator==(const SoftJointLimit&, const SoftJointLimit&) = default;
};

// Read from files as {"limit": 40, "bounciness": 0, "contactDistance": 0}; keys may be left out.
template <>
struct FieldCodec<SoftJointLimit> : detail::PlainCopy<SoftJointLimit> {
    static const char* Name() { return "joint limit"; }
    static bool Load(const Json& value, SoftJointLimit& out, FieldLoadContext& context, std::string& error);
    static Json Save(const SoftJointLimit& value);
};

class CharacterJoint final : public Component {
public:
    CharacterJoint();

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    // Where the joint sits, in this object's local frame.
    const Vector3& anchor() const { return anchor_; }
    void SetAnchor(const Vector3& anchor);
    // Where the joint sits in the connected body's local frame. With auto-configure on it is
    // derived from the bodies' poses when the joint is made and whenever anchoring changes.
    Vector3 connectedAnchor() const;
    void SetConnectedAnchor(const Vector3& anchor);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    // Switching it on derives the connected anchor from the present pose at the next step.
    void SetAutoConfigureConnectedAnchor(bool on);

    const Vector3& axis() const { return axis_; }
    void SetAxis(const Vector3& axis);
    const Vector3& swingAxis() const { return swingAxis_; }
    void SetSwingAxis(const Vector3& axis);

    const SoftJointLimit& lowTwistLimit() const { return lowTwistLimit_; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& highTwistLimit() const { return highTwistLimit_; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& swing1Limit() const { return swing1Limit_; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& swing2Limit() const { return swing2Limit_; }
    void SetSwing2Limit(const SoftJointLimit& limit);

    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    uint64_t sequence() const { return sequence_; }
    // Bumped when limits or axes change (the constraint is retuned in place).
    uint32_t limitsRevision() const { return limitsRevision_; }
    // Bumped when the bodies, anchors or anchoring mode change (the frames are rebuilt).
    uint32_t framesRevision() const { return framesRevision_; }

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 DeriveConnectedAnchor() const;

    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_{0, 0, 0};           // [Units: local units of this object]
    mutable Vector3 connectedAnchor_{0, 0, 0};  // [Units: local units of the connected body]
    bool autoConfigureConnectedAnchor_ = true;
    // With auto-configure on, the connected anchor is taken from the pose the next time it is needed.
    mutable bool connectedAnchorStale_ = true;
    Vector3 axis_{1, 0, 0};
    Vector3 swingAxis_{0, 1, 0};
    SoftJointLimit lowTwistLimit_{-20, 0, 0};
    SoftJointLimit highTwistLimit_{70, 0, 0};
    SoftJointLimit swing1Limit_{40, 0, 0};
    SoftJointLimit swing2Limit_{40, 0, 0};
    bool enableCollision_ = false;

    uint64_t sequence_ = 0;
    uint32_t limitsRevision_ = 0;
    uint32_t framesRevision_ = 0;
};

}  // namespace platform
