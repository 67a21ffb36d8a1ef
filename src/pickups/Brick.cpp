#include "pickups/Brick.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/rigidbody.h"
#include "services/GameSound.h"

REGISTER_COMPONENT(Brick);

void Brick::Start() { rb = GetComponent<platform::Rigidbody>(); }

void Brick::Fall(platform::Vector3 v) {
    if (!isFalled) GameSound::Play("bricks", 0.8f);
    isFalled = true;
    // An enemy may knock a brick in the same step the brick was made, before its start.
    if (!rb) rb = GetComponent<platform::Rigidbody>();
    if (rb) rb->SetVelocity(v);
}

void Brick::OnBecameInvisible() {
    // A standing brick out of view still blocks the road ahead; only a fallen one goes.
    if (gameObject()->activeInHierarchy() && isFalled) gameObject()->SetActive(false);
}
