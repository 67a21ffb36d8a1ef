// The native crowd leaves still agents out of its update while nothing could meet them. That
// must not change a single bit of any agent's motion: two backends, one parking and one not,
// play the same scene (idle groups that settle, chasers that pass through and beside them and
// re-aim at their points every frame, agents added, removed, retuned, sent off and stopped)
// and must agree after every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/nav/nav_shapes.h"
#include "platform/core/log.h"
#include "platform/nav/detour_backend.h"
#include "support/frame_step.h"

namespace {

using platform::NavAgentParams;
using platform::NavAgentState;
using platform::NavBackend;
using platform::Vector3;
using AgentId = NavBackend::AgentId;

using test::kOnSurface;
using test::kProbe;
using test::Show;

using test::kFrame;

bool SameBits(const NavAgentState& a, const NavAgentState& b) {
    return std::memcmp(&a.position, &b.position, sizeof(Vector3)) == 0 &&
           std::memcmp(&a.velocity, &b.velocity, sizeof(Vector3)) == 0 && a.moving == b.moving &&
           std::memcmp(&a.remainingDistance, &b.remainingDistance, sizeof(float)) == 0;
}

// The same calls on both backends; `Check` compares every agent after each frame.
class Twins {
public:
    Twins() {
        platform::NavGeometry floor;
        test::AddSlab(floor, Vector3(0), 24, 60);
        for (NavBackend* backend : {parking.get(), plain.get()}) {
            platform::NavBakeStats stats;
            std::string error;
            EXPECT_TRUE(backend->Bake(floor, {}, stats, error)) << error;
        }
    }
    int Add(const Vector3& at, const NavAgentParams& params) {
        Vector3 point;
        if (!parking->NearestPoint(at, kProbe, point)) return -1;
        agents.push_back({parking->AddAgent(point, kOnSurface, params), plain->AddAgent(point, kOnSurface, params)});
        return static_cast<int>(agents.size()) - 1;
    }
    void MoveTo(int agent, const Vector3& target) {
        Vector3 point;
        if (!parking->NearestPoint(target, kProbe, point)) return;
        parking->MoveTo(agents[agent].first, point);
        plain->MoveTo(agents[agent].second, point);
    }
    void Stand(int agent) {
        parking->Stand(agents[agent].first);
        plain->Stand(agents[agent].second);
    }
    void SetParams(int agent, const NavAgentParams& params) {
        parking->SetAgentParams(agents[agent].first, params);
        plain->SetAgentParams(agents[agent].second, params);
    }
    void Remove(int agent) {
        parking->RemoveAgent(agents[agent].first);
        plain->RemoveAgent(agents[agent].second);
        agents[agent] = {NavBackend::kNoAgent, NavBackend::kNoAgent};
    }
    // False, with the first difference reported, when the two disagree about any agent.
    bool Frame(int frame) {
        parking->Update(kFrame);
        plain->Update(kFrame);
        mostParked = std::max(mostParked, platform::ParkedAgentCount(*parking));
        for (size_t i = 0; i < agents.size(); ++i) {
            if (agents[i].first == NavBackend::kNoAgent) continue;
            const NavAgentState a = parking->agentState(agents[i].first);
            const NavAgentState b = plain->agentState(agents[i].second);
            if (!SameBits(a, b)) {
                ADD_FAILURE() << "frame " << frame << ", agent " << i << ": " << Show(a.position) << " v "
                              << Show(a.velocity) << " with parking, " << Show(b.position) << " v " << Show(b.velocity)
                              << " without";
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<NavBackend> parking = platform::CreateDetourBackend(true);
    std::unique_ptr<NavBackend> plain = platform::CreateDetourBackend(false);
    std::vector<std::pair<AgentId, AgentId>> agents;
    int mostParked = 0;
};

TEST(DetourParking, EveryAgentMovesAsItWouldWithTheStillOnesInTheUpdate) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(platform::Concat("seed ", seed));
        Twins twins;
        std::mt19937 draw(seed);
        std::uniform_real_distribution<float> spread(-1.2f, 1.2f);
        NavAgentParams idle;
        idle.radius = 0.35f;
        idle.height = 1.2f;
        idle.speed = 4;
        idle.acceleration = 40;
        // Idle groups packed tightly enough that some overlap and push each other apart first.
        std::vector<int> standing;
        // Out of order along the floor, so that the parking cannot lean on the order of adding.
        for (const float z : {4.0f, -20.0f, 16.0f, -8.0f}) {
            for (const float x : {-7.0f, 7.0f}) {
                for (int i = 0; i < 6; ++i) standing.push_back(twins.Add({x + spread(draw), 0, z + spread(draw)}, idle));
            }
        }
        NavAgentParams chaser = idle;
        chaser.speed = 6;
        std::vector<int> chasers;
        for (const float x : {-2.0f, 0.0f, 2.0f}) chasers.push_back(twins.Add({x, 0, -26}, chaser));
        // Points beyond the floor's rim: their nearest surface points lie on its outline, where
        // reaching a point is a close call.
        std::vector<int> rimChasers;
        for (const float z : {-24.0f, 10.0f}) rimChasers.push_back(twins.Add({9, 0, z}, chaser));

        for (int frame = 1; frame <= 900; ++frame) {
            // The chasers run up and down the floor, swerving past one group after another.
            // Every frame, as game code does, though the points move only every half second.
            for (size_t c = 0; c < chasers.size(); ++c) {
                const int leg = (frame - 1) / 30 * 30 + 1;
                const float lane = (leg / 30 + static_cast<int>(c)) % 4 < 2 ? -6.0f : 6.0f;
                const float z = (leg / 300) % 2 == 0 ? -26.0f + 0.15f * static_cast<float>(leg % 300)
                                                     : 26.0f - 0.15f * static_cast<float>(leg % 300);
                twins.MoveTo(chasers[c], {lane, 0, z + 4});
            }
            for (size_t c = 0; c < rimChasers.size(); ++c) {
                const float along = static_cast<float>((frame - 1) / 120 % 3) * 7.3f - 7.0f;
                twins.MoveTo(rimChasers[c], {c % 2 ? 13.0f : -13.0f, 0, along + 11.0f * static_cast<float>(c)});
            }
            if (frame == 200) twins.MoveTo(standing[3], {0, 0, 10});  // one wakes and walks off
            if (frame == 320) twins.Stand(standing[3]);
            if (frame == 250) standing.push_back(twins.Add({7, 0, 16}, idle));  // into a parked group
            if (frame == 400) twins.Remove(standing[8]);
            if (frame == 450) {
                NavAgentParams wider = idle;
                wider.radius = 0.5f;
                twins.SetParams(standing[14], wider);
            }
            if (frame == 600) {
                NavAgentParams widest = idle;
                widest.radius = 1.4f;  // past the crowd's largest radius: it is made anew
                twins.SetParams(standing[20], widest);
            }
            // A body thrown about beside a parked group, put back on the surface every frame.
            if (frame >= 650 && frame < 700) {
                if (frame > 650) twins.Remove(static_cast<int>(twins.agents.size()) - 1);
                twins.Add({6.0f + 0.01f * static_cast<float>(frame - 650), 0, 4.5f}, idle);
            }
            for (const int s : {0, 10, 30}) twins.Stand(standing[s]);  // asked again and again to stand
            if (!twins.Frame(frame)) break;
        }
        EXPECT_GE(twins.mostParked, 12) << "the idle groups were never left out of the update";
    }
}

}  // namespace
