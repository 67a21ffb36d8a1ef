#pragma once
// An engine with a navigation surface object, helpers to lay slabs of ground and to run the
// frame loop until something happens.
#include <cmath>
#include <functional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "nav_shapes.h"
#include "support/engine_fixture.h"

namespace test {

class NavTest : public EngineTest {
protected:
    NavTest() { surface = platform::GameObject::Create("Level")->AddComponent<platform::NavMeshSurface>(); }

    platform::NavSystem& nav() { return engine.Module<platform::NavSystem>(); }

    platform::NavMeshAgent* AddAgent(const std::string& name, const platform::Vector3& position) {
        platform::GameObject* object = platform::GameObject::Create(name);
        object->transform()->SetPosition(position);
        return object->AddComponent<platform::NavMeshAgent>();
    }

    platform::Vector3 Nearest(const platform::Vector3& position) {
        platform::Vector3 onSurface(NAN);
        nav().SamplePosition(position, onSurface);
        return onSurface;
    }

    // Runs frames until `done` holds or `seconds` of frames have run; true if it held.
    bool RunUntil(const std::function<bool()>& done, float seconds,
                  const std::function<void()>& eachFrame = nullptr) {
        for (float t = 0; t < seconds; t += kFrame) {
            engine.RunFrame(kFrame);
            if (eachFrame) eachFrame();
            if (done()) return true;
        }
        return false;
    }

    platform::NavMeshSurface* surface = nullptr;
};

}  // namespace test
