/*
 * Answers a hit with a sound, a view kick and, when a template is set, a copy of it at the struck
 * point with the template's own rotation.
 */
#include "player/HitFeedback.h"

#include "camera/CameraShake.h"
#include "platform/core/clone.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "services/GameSound.h"

REGISTER_COMPONENT(HitFeedback);

void HitFeedback::Fields(platform::FieldVisitor& f) { f.Cloned("hitBurst", hitBurst, platform::kNeeded); }

void HitFeedback::Hit(platform::Vector3 point) {
    GameSound::Play("hit");
    CameraShake::KickView(CameraShake::Kick::Hit);
    if (hitBurst) platform::Instantiate(hitBurst->gameObject(), point, hitBurst->rotation());
}
