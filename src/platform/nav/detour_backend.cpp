// The native navigation backend: Recast bakes one tile, Detour's crowd moves the agents.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/nav/detour_backend.h"
#include "platform/nav/nav_backend.h"
#include "platform/nav/recast_bake.h"

namespace platform {
namespace {

constexpr int kInitialCapacity = 64;
constexpr float kInitialCrowdRadius = 1.0f;  // [Units: world units]
constexpr int kQueryNodes = 2048;
// A target that moved less than this slides the end of the agent's path along instead of
// planning a new one: chasers re-aim at a moving point every frame.
constexpr float kRetargetReach = 1.0f;  // [Units: world units]
// MoveTo's targets are surface points already; this only finds the polygon under one.
const Vector3 kOnSurfaceHalfExtents{0.25f, 0.5f, 0.25f};
constexpr unsigned char kMovingFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
// Agents that stand neither steer nor sample avoidance velocities; movers still steer around
// them and overlaps are still pushed apart.
constexpr unsigned char kStandingFlags = 0;
// An agent's neighbour query spans two or three of the proximity grid's cells each way; more
// than this only where a place has gone wild.
constexpr int64_t kMostSpannedCells = 8;
const float kZeroVelocity[3] = {0, 0, 0};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vector3 ToVector(const float* v) { return Vector3(v[0], v[1], v[2]); }

bool IsZero(const float* v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

// Along the agent's corners to the end of its path; infinite when the corners stop short of it.
float RemainingAlongCorners(const dtCrowdAgent& agent) {
    if (agent.ncorners == 0) return 0;
    if ((agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END) == 0) {
        return std::numeric_limits<float>::infinity();
    }
    float total = Distance(agent.npos, agent.cornerVerts);
    for (int i = 1; i < agent.ncorners; ++i) total += Distance(&agent.cornerVerts[(i - 1) * 3], &agent.cornerVerts[i * 3]);
    return total;
}

class DetourBackend final : public NavBackend {
public:
    explicit DetourBackend(bool parkStillAgents) : parkStillAgents_(parkStillAgents) {}
    int parkedAgents() const {
        int parked = 0;
        for (const Slot& slot : slots_) parked += slot.used && slot.parked;
        return parked;
    }
    bool Bake(const NavGeometry& geometry, const NavBakeSettings& settings, NavBakeStats& stats,
              std::string& error) override;
    void Clear() override;
    bool hasSurface() const override { return mesh_ != nullptr; }
    bool NearestPoint(const Vector3& position, const Vector3& halfExtents, Vector3& onSurface) const override;
    AgentId AddAgent(const Vector3& position, const Vector3& halfExtents, const NavAgentParams& params) override;
    void RemoveAgent(AgentId agent) override;
    void SetAgentParams(AgentId agent, const NavAgentParams& params) override;
    void MoveTo(AgentId agent, const Vector3& target) override;
    void Stand(AgentId agent) override;
    NavAgentState agentState(AgentId agent) const override;
    void Update(float deltaTime) override;

private:
    struct Slot {
        bool used = false;
        int crowdIndex = -1;
        NavAgentParams params;
        bool standing = true;
        bool retarget = false;  // `target` waits to be handed to the crowd at the next update
        dtPolyRef targetRef = 0;
        Vector3 target{0, 0, 0};
        // Crowd updates in a row (counted up to two) that the agent stood through unmoved and unmoving.
        int stillUpdates = 0;
        // Left out of the crowd's update (inactive in Detour's pool) while still and out of reach.
        bool parked = false;
    };

    bool MakeCrowd(int capacity, float maxRadius);
    bool GrowCrowd(int capacity, float maxRadius);
    dtCrowdAgentParams CrowdParams(const Slot& slot) const;
    dtPolyRef NearestPoly(const Vector3& position, const Vector3& halfExtents, Vector3& point) const;
    static size_t NearestSlot(const Vector3& position, const Vector3& halfExtents);
    void ForgetNearest();
    void HandOverTarget(Slot& slot);
    void RequestTarget(Slot& slot);
    Slot* Find(AgentId agent);
    const Slot* Find(AgentId agent) const;
    void ParkStillAgents();
    void ListReach();
    void WakeByCells();
    void WakeByPairs();
    static uint64_t CellKey(int x, int z);
    static size_t CellHash(uint64_t key);
    void Unpark(Slot& slot, bool keepsStill);
    void UnparkBeforeFirstFree();
    void NoteStillAgents(const std::vector<float>& before);
    int agentCount() const { return static_cast<int>(slots_.size() - free_.size()); }

    // Freed in reverse: the crowd and query refer to the mesh.
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    dtQueryFilter filter_;
    // Answers of the nearest-polygon query, by the bits of where and how far it looked.
    struct NearestAnswer {
        Vector3 position{0}, halfExtents{0};
        dtPolyRef ref = 0;
        Vector3 point{0};
        bool known = false;
    };
    static constexpr size_t kNearestAnswers = 256;
    mutable std::array<NearestAnswer, kNearestAnswers> nearest_{};
    std::vector<Slot> slots_;
    std::vector<AgentId> free_;
    // Where an agent stands and how far its neighbour query looks, in the proximity grid's cells.
    struct Reach {
        size_t slot = 0;
        std::array<int, 4> cells{};  // first x, first z, last x, last z
        bool awake = true;
    };
    // A cell of the proximity grid that still agents' neighbour queries reach, in a table by
    // cell that one parking fills (its stamp); `first` starts the list of those agents.
    static constexpr uint32_t kNoListing = ~uint32_t{0};
    struct CellEntry {
        uint64_t key = 0;
        uint64_t stamp = 0;
        uint32_t first = kNoListing;
        bool woken = false;  // its agents are awake
    };
    struct CellListing {
        uint32_t reach = 0;  // index into reach_
        uint32_t next = kNoListing;
    };
    // Scratch of the parking, kept for its capacity.
    std::vector<Reach> reach_;
    std::vector<CellEntry> cells_;
    uint64_t cellsStamp_ = 0;
    std::vector<CellListing> cellListings_;
    std::vector<size_t> woken_;
    // By entry of Detour's pool: the slot of the parked agent there, else -1.
    std::vector<int> parkedSlots_;
    std::vector<float> positionsBefore_;
    bool parkStillAgents_;
    int capacity_ = kInitialCapacity;
    float crowdRadius_ = kInitialCrowdRadius;
};

bool DetourBackend::Bake(const NavGeometry& geometry, const NavBakeSettings& settings, NavBakeStats& stats,
                         std::string& error) {
    Clear();
    recast::BakedTile tile;
    if (!recast::BakeTile(geometry, settings, tile, stats, error)) return false;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(tile.data.get(), tile.size, DT_TILE_FREE_DATA))) {
        error = "Detour did not accept the baked tile";
        return false;
    }
    tile.data.release();  // the mesh frees it now
    ForgetNearest();
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
        error = "Detour could not make a query for the surface";
        return false;
    }
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    if (!MakeCrowd(capacity_, crowdRadius_)) {
        Clear();
        error = "Detour could not make a crowd for the surface";
        return false;
    }
    return true;
}

void DetourBackend::Clear() {
    ForgetNearest();
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    slots_.clear();
    free_.clear();
    parkedSlots_.clear();
}

bool DetourBackend::MakeCrowd(int capacity, float maxRadius) {
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, maxRadius, mesh_.get())) return false;
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    // 11 velocity samples an agent instead of Detour's 75 or so: sampling is most of a crowd
    // update with 60 chasers, and the coarser choice is not visible at phone size.
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    crowd_ = std::move(crowd);
    capacity_ = capacity;
    crowdRadius_ = maxRadius;
    return true;
}

// Detour's crowd has a fixed size and a fixed largest radius; past either it is made anew
// with every agent carried over where it stands.
bool DetourBackend::GrowCrowd(int capacity, float maxRadius) {
    struct Carried {
        Vector3 position, velocity;
    };
    std::vector<Carried> carried(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].used) continue;
        const dtCrowdAgent* agent = crowd_->getAgent(slots_[i].crowdIndex);
        carried[i] = {ToVector(agent->npos), ToVector(agent->vel)};
    }
    if (!MakeCrowd(capacity, maxRadius)) return false;
    parkedSlots_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.used) continue;
        slot.parked = false;
        slot.stillUpdates = 0;
        const dtCrowdAgentParams params = CrowdParams(slot);
        slot.crowdIndex = crowd_->addAgent(&carried[i].position.x, &params);
        dtCrowdAgent* agent = crowd_->getEditableAgent(slot.crowdIndex);
        agent->vel[0] = carried[i].velocity.x;
        agent->vel[1] = carried[i].velocity.y;
        agent->vel[2] = carried[i].velocity.z;
        if (slot.standing) {
            const float zero[3] = {0, 0, 0};
            crowd_->requestMoveVelocity(slot.crowdIndex, zero);
        } else {
            slot.retarget = true;
        }
    }
    return true;
}

dtCrowdAgentParams DetourBackend::CrowdParams(const Slot& slot) const {
    dtCrowdAgentParams params{};
    params.radius = slot.params.radius;
    params.height = slot.params.height;
    params.maxAcceleration = slot.params.acceleration;
    params.maxSpeed = slot.params.speed;
    // Others and walls this near are steered around; wider finds more of them to weigh.
    params.collisionQueryRange = slot.params.radius * 6.0f;
    params.pathOptimizationRange = slot.params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = slot.standing ? kStandingFlags : kMovingFlags;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    return params;
}

// Chasers of one point ask for the same surface point, frame after frame; the surface only
// changes with a bake, which forgets the answers.
dtPolyRef DetourBackend::NearestPoly(const Vector3& position, const Vector3& halfExtents, Vector3& point) const {
    if (!query_) return 0;
    NearestAnswer& answer = nearest_[NearestSlot(position, halfExtents)];
    if (!answer.known || std::memcmp(&answer.position, &position, sizeof(Vector3)) != 0 ||
        std::memcmp(&answer.halfExtents, &halfExtents, sizeof(Vector3)) != 0) {
        answer = {position, halfExtents, 0, Vector3(0), true};
        float nearest[3];
        if (dtStatusSucceed(query_->findNearestPoly(&position.x, &halfExtents.x, &filter_, &answer.ref, nearest)) && answer.ref) {
            answer.point = ToVector(nearest);
        } else {
            answer.ref = 0;
        }
    }
    if (answer.ref) point = answer.point;
    return answer.ref;
}

size_t DetourBackend::NearestSlot(const Vector3& position, const Vector3& halfExtents) {
    uint32_t words[6];
    std::memcpy(words, &position, sizeof(Vector3));
    std::memcpy(words + 3, &halfExtents, sizeof(Vector3));
    uint64_t h = 0;
    for (const uint32_t word : words) h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 56) % kNearestAnswers;
}

void DetourBackend::ForgetNearest() {
    for (NearestAnswer& answer : nearest_) answer.known = false;
}

bool DetourBackend::NearestPoint(const Vector3& position, const Vector3& halfExtents, Vector3& onSurface) const {
    return NearestPoly(position, halfExtents, onSurface) != 0;
}

NavBackend::AgentId DetourBackend::AddAgent(const Vector3& position, const Vector3& halfExtents,
                                            const NavAgentParams& params) {
    Vector3 point;
    if (!crowd_ || !NearestPoly(position, halfExtents, point)) return kNoAgent;
    if (agentCount() >= capacity_ || params.radius > crowdRadius_) {
        const int capacity = agentCount() >= capacity_ ? capacity_ * 2 : capacity_;
        if (!GrowCrowd(capacity, std::max(crowdRadius_, params.radius))) return kNoAgent;
    }
    // Detour hands a new agent the first inactive entry of its pool, which a parked agent is.
    UnparkBeforeFirstFree();
    Slot slot;
    slot.used = true;
    slot.params = params;
    const dtCrowdAgentParams crowdParams = CrowdParams(slot);
    slot.crowdIndex = crowd_->addAgent(&point.x, &crowdParams);
    if (slot.crowdIndex < 0) return kNoAgent;
    AgentId id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        slots_[static_cast<size_t>(id)] = slot;
    } else {
        id = static_cast<AgentId>(slots_.size());
        slots_.push_back(slot);
    }
    return id;
}

void DetourBackend::RemoveAgent(AgentId agent) {
    Slot* slot = Find(agent);
    if (!slot) return;
    Unpark(*slot, false);
    crowd_->removeAgent(slot->crowdIndex);
    *slot = Slot{};
    free_.push_back(agent);
}

void DetourBackend::SetAgentParams(AgentId agent, const NavAgentParams& params) {
    Slot* slot = Find(agent);
    if (!slot) return;
    Unpark(*slot, false);
    slot->params = params;
    if (params.radius > crowdRadius_) {
        GrowCrowd(capacity_, params.radius);
        return;
    }
    const dtCrowdAgentParams crowdParams = CrowdParams(*slot);
    crowd_->updateAgentParameters(slot->crowdIndex, &crowdParams);
}

void DetourBackend::MoveTo(AgentId agent, const Vector3& target) {
    Slot* slot = Find(agent);
    if (!slot) return;
    Vector3 point;
    const dtPolyRef ref = NearestPoly(target, kOnSurfaceHalfExtents, point);
    Unpark(*slot, false);
    if (!ref) {
        Stand(agent);
        return;
    }
    slot->target = point;
    slot->targetRef = ref;
    slot->retarget = true;
    if (slot->standing) {
        slot->standing = false;
        const dtCrowdAgentParams crowdParams = CrowdParams(*slot);
        crowd_->updateAgentParameters(slot->crowdIndex, &crowdParams);
    }
}

void DetourBackend::Stand(AgentId agent) {
    Slot* slot = Find(agent);
    if (!slot) return;
    // A still agent stands on a request of zero velocity already: asked again, nothing changes.
    if (slot->stillUpdates > 0 && slot->standing && !slot->retarget) {
        crowd_->requestMoveVelocity(slot->crowdIndex, kZeroVelocity);
        return;
    }
    Unpark(*slot, false);
    slot->retarget = false;
    // A velocity request of zero brakes the agent; dropping the target instead would leave it
    // gliding on its last desired velocity, which the crowd keeps for targetless agents.
    const float zero[3] = {0, 0, 0};
    crowd_->requestMoveVelocity(slot->crowdIndex, zero);
    if (!slot->standing) {
        slot->standing = true;
        const dtCrowdAgentParams crowdParams = CrowdParams(*slot);
        crowd_->updateAgentParameters(slot->crowdIndex, &crowdParams);
    }
}

void DetourBackend::RequestTarget(Slot& slot) {
    crowd_->requestMoveTarget(slot.crowdIndex, slot.targetRef, &slot.target.x);
    slot.retarget = false;
}

void DetourBackend::HandOverTarget(Slot& slot) {
    dtCrowdAgent* agent = crowd_->getEditableAgent(slot.crowdIndex);
    const bool near = Distance(&slot.target.x, agent->targetPos) <= kRetargetReach;
    switch (agent->targetState) {
        case DT_CROWDAGENT_TARGET_VALID:
            if (near && agent->corridor.getLastPoly() == agent->targetRef &&
                agent->corridor.moveTargetPosition(&slot.target.x, query_.get(), &filter_) &&
                agent->corridor.getLastPoly() == slot.targetRef) {
                agent->targetRef = slot.targetRef;
                const float* end = agent->corridor.getTarget();
                agent->targetPos[0] = end[0];
                agent->targetPos[1] = end[1];
                agent->targetPos[2] = end[2];
                slot.retarget = false;
                return;
            }
            RequestTarget(slot);
            return;
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            // Restarting a long search every frame would starve it; a nearby target in the same
            // polygon rides along with the search, any other waits for it to finish.
            if (!near) {
                RequestTarget(slot);
            } else if (slot.targetRef == agent->targetRef) {
                agent->targetPos[0] = slot.target.x;
                agent->targetPos[1] = slot.target.y;
                agent->targetPos[2] = slot.target.z;
                slot.retarget = false;
            }
            return;
        default:
            RequestTarget(slot);
            return;
    }
}

NavAgentState DetourBackend::agentState(AgentId agent) const {
    NavAgentState state;
    const Slot* slot = Find(agent);
    if (!slot) return state;
    const dtCrowdAgent* crowdAgent = crowd_->getAgent(slot->crowdIndex);
    state.position = ToVector(crowdAgent->npos);
    state.velocity = ToVector(crowdAgent->vel);
    state.moving = !slot->standing;
    if (slot->standing) {
        state.remainingDistance = 0;
    } else if (slot->retarget || crowdAgent->targetState != DT_CROWDAGENT_TARGET_VALID) {
        state.remainingDistance = std::numeric_limits<float>::infinity();
    } else {
        state.remainingDistance = RemainingAlongCorners(*crowdAgent);
    }
    return state;
}

void DetourBackend::Update(float deltaTime) {
    if (!crowd_ || deltaTime <= 0) return;
    for (Slot& slot : slots_) {
        if (slot.used && slot.retarget) HandOverTarget(slot);
    }
    if (!parkStillAgents_) {
        crowd_->update(deltaTime, nullptr);
        return;
    }
    ParkStillAgents();
    // Only standing agents can come out still.
    positionsBefore_.resize(slots_.size() * 3);
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (slot.used && slot.standing && !slot.parked) {
            std::memcpy(&positionsBefore_[i * 3], crowd_->getAgent(slot.crowdIndex)->npos, sizeof(float) * 3);
        }
    }
    crowd_->update(deltaTime, nullptr);
    NoteStillAgents(positionsBefore_);
}

// Parking. Agents meet only through their neighbour queries, which look no further than the
// cells of Detour's proximity grid around them. A group of agents that stand still and that no
// other agent could meet, even through one another, comes out of a crowd update exactly as it
// went in: velocities stay zero, pushes between them (if any) have settled, the surface leaves
// their positions where they are. Such agents are taken out of Detour's update (inactive in its
// pool) until an agent that is not still could meet one of them or one is asked to do anything:
// a crowd of idle agents then costs nothing a frame, and every agent moves exactly as it would
// with them all in, since no neighbour query finds a different candidate, nor cuts its list
// off at Detour's limit in a different place.

void DetourBackend::NoteStillAgents(const std::vector<float>& before) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.used || slot.parked) continue;
        if (!slot.standing) {
            slot.stillUpdates = 0;
            continue;
        }
        const dtCrowdAgent* agent = crowd_->getAgent(slot.crowdIndex);
        // An agent never asked to move has no target at all: the crowd neither steers it nor
        // touches its desired velocity, so with that at zero it stands as one braked to zero does.
        const bool targetless = agent->targetState == DT_CROWDAGENT_TARGET_NONE;
        const bool braked = agent->targetState == DT_CROWDAGENT_TARGET_VELOCITY && agent->targetRef == 0 &&
                            !agent->targetReplan && IsZero(agent->targetPos);
        const bool still = !slot.retarget && agent->active && agent->state == DT_CROWDAGENT_STATE_WALKING &&
                           (targetless || braked) && IsZero(agent->vel) && IsZero(agent->nvel) &&
                           IsZero(agent->dvel) && std::memcmp(agent->npos, &before[i * 3], sizeof(float) * 3) == 0;
        // Two still updates in a row: the second began from the state the first left, so the
        // agent is at a fixed point of the update, its path cut back to the polygon it stands on.
        slot.stillUpdates = still ? std::min(slot.stillUpdates + 1, 2) : 0;
    }
}

// `keepsStill`: the agent's state is untouched, so it stands at its fixed point yet.
void DetourBackend::Unpark(Slot& slot, bool keepsStill) {
    if (!keepsStill) slot.stillUpdates = 0;
    if (!slot.parked) return;
    slot.parked = false;
    parkedSlots_[static_cast<size_t>(slot.crowdIndex)] = -1;
    crowd_->getEditableAgent(slot.crowdIndex)->active = true;
}

// The parked agents in the pool before its first free entry come back in, so that the new agent
// gets that entry, as with none parked. Those after it may stay parked: the next update parks
// anew from the agents' stillness and places alone, whatever was parked before.
void DetourBackend::UnparkBeforeFirstFree() {
    for (int i = 0; i < crowd_->getAgentCount(); ++i) {
        if (crowd_->getAgent(i)->active) continue;
        const size_t at = static_cast<size_t>(i);
        if (at >= parkedSlots_.size() || parkedSlots_[at] < 0) return;  // free
        Unpark(slots_[static_cast<size_t>(parkedSlots_[at])], true);
    }
}

void DetourBackend::ParkStillAgents() {
    // The cells as Detour's proximity grid works them out: its cell is three times the crowd's
    // largest radius.
    const float cellSize = crowdRadius_ * 3;
    const float toCell = 1.0f / cellSize;
    const auto cell = [toCell](float v) { return static_cast<int>(std::floor(v * toCell)); };
    const bool anyStill = std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.used && slot.stillUpdates >= 2; });
    if (!anyStill) return;
    ListReach();
    for (Reach& r : reach_) {
        const Slot& slot = slots_[r.slot];
        const dtCrowdAgent* agent = crowd_->getAgent(slot.crowdIndex);
        const float* p = agent->npos;
        const float range = agent->params.collisionQueryRange;
        r.cells = {cell(p[0] - range), cell(p[2] - range), cell(p[0] + range), cell(p[2] + range)};
        r.awake = slot.stillUpdates < 2;
    }
    const bool spanned = std::all_of(reach_.begin(), reach_.end(), [](const Reach& r) {
        return int64_t{r.cells[2]} - r.cells[0] <= kMostSpannedCells && int64_t{r.cells[3]} - r.cells[1] <= kMostSpannedCells;
    });
    if (spanned) {
        WakeByCells();
    } else {
        WakeByPairs();
    }
    for (const Reach& r : reach_) {
        Slot& slot = slots_[r.slot];
        if (r.awake) {
            Unpark(slot, true);
        } else if (!slot.parked) {
            slot.parked = true;
            if (parkedSlots_.size() <= static_cast<size_t>(slot.crowdIndex)) parkedSlots_.resize(static_cast<size_t>(slot.crowdIndex) + 1, -1);
            parkedSlots_[static_cast<size_t>(slot.crowdIndex)] = static_cast<int>(r.slot);
            crowd_->getEditableAgent(slot.crowdIndex)->active = false;
        }
    }
}

// Every agent that is not still stays in, and so does whatever it could meet, one after
// another. Two agents could meet when the cells they reach overlap, that is when they share a
// cell: a cell wakes every still agent that reaches it, so each is looked at once.
void DetourBackend::WakeByCells() {
    // The cells still agents reach, each with the list of those agents.
    size_t listings = 0;
    for (const Reach& r : reach_) {
        if (!r.awake) listings += static_cast<size_t>(r.cells[2] - r.cells[0] + 1) * static_cast<size_t>(r.cells[3] - r.cells[1] + 1);
    }
    size_t size = 64;
    while (size < 2 * listings) size *= 2;
    if (cells_.size() < size) cells_.resize(size);
    ++cellsStamp_;
    const size_t mask = size - 1;
    const auto find = [this, mask](uint64_t key) -> CellEntry* {
        for (size_t i = CellHash(key) & mask;; i = (i + 1) & mask) {
            CellEntry& entry = cells_[i];
            if (entry.stamp != cellsStamp_ || entry.key == key) return &entry;
        }
    };
    cellListings_.clear();
    for (size_t i = 0; i < reach_.size(); ++i) {
        const Reach& r = reach_[i];
        if (r.awake) continue;
        for (int x = r.cells[0]; x <= r.cells[2]; ++x) {
            for (int z = r.cells[1]; z <= r.cells[3]; ++z) {
                CellEntry& entry = *find(CellKey(x, z));
                if (entry.stamp != cellsStamp_) entry = {CellKey(x, z), cellsStamp_, kNoListing, false};
                cellListings_.push_back({static_cast<uint32_t>(i), entry.first});
                entry.first = static_cast<uint32_t>(cellListings_.size() - 1);
            }
        }
    }
    woken_.clear();
    for (size_t i = 0; i < reach_.size(); ++i) {
        if (reach_[i].awake) woken_.push_back(i);
    }
    for (size_t next = 0; next < woken_.size(); ++next) {
        const std::array<int, 4> cells = reach_[woken_[next]].cells;
        for (int x = cells[0]; x <= cells[2]; ++x) {
            for (int z = cells[1]; z <= cells[3]; ++z) {
                CellEntry& entry = *find(CellKey(x, z));
                if (entry.stamp != cellsStamp_ || entry.woken) continue;
                entry.woken = true;
                for (uint32_t at = entry.first; at != kNoListing; at = cellListings_[at].next) {
                    Reach& still = reach_[cellListings_[at].reach];
                    if (still.awake) continue;
                    still.awake = true;
                    woken_.push_back(cellListings_[at].reach);
                }
            }
        }
    }
}

// The same, agent against agent: for agents whose reach spans more cells than it is worth
// listing (a place gone wild).
void DetourBackend::WakeByPairs() {
    woken_.clear();
    for (size_t i = 0; i < reach_.size(); ++i) {
        if (reach_[i].awake) woken_.push_back(i);
    }
    for (size_t next = 0; next < woken_.size(); ++next) {
        const std::array<int, 4> a = reach_[woken_[next]].cells;
        for (size_t i = 0; i < reach_.size(); ++i) {
            Reach& b = reach_[i];
            if (b.awake) continue;
            const bool meet = a[0] <= b.cells[2] && b.cells[0] <= a[2] && a[1] <= b.cells[3] && b.cells[1] <= a[3];
            if (!meet) continue;
            b.awake = true;
            woken_.push_back(i);
        }
    }
}

uint64_t DetourBackend::CellKey(int x, int z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

size_t DetourBackend::CellHash(uint64_t key) {
    const uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 32));
}

// Every agent in; which agents stay awake does not depend on the order.
void DetourBackend::ListReach() {
    reach_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].used) continue;
        Reach r;
        r.slot = i;
        reach_.push_back(r);
    }
}

DetourBackend::Slot* DetourBackend::Find(AgentId agent) {
    if (agent < 0 || static_cast<size_t>(agent) >= slots_.size() || !slots_[static_cast<size_t>(agent)].used) {
        return nullptr;
    }
    return &slots_[static_cast<size_t>(agent)];
}

const DetourBackend::Slot* DetourBackend::Find(AgentId agent) const {
    return const_cast<DetourBackend*>(this)->Find(agent);
}

}  // namespace

std::unique_ptr<NavBackend> CreateNavBackend() { return std::make_unique<DetourBackend>(true); }

std::unique_ptr<NavBackend> CreateDetourBackend(bool parkStillAgents) {
    return std::make_unique<DetourBackend>(parkStillAgents);
}

int ParkedAgentCount(const NavBackend& backend) {
    const auto* detour = dynamic_cast<const DetourBackend*>(&backend);
    return detour ? detour->parkedAgents() : 0;
}

}  // namespace platform
