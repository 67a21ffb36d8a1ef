// The browser build's navigation: the WebAssembly port of Recast/Detour, driven from the game's
// C++ (src/platform/nav/nav_backend_web.cpp) through globalThis.stairrunNav. The game's own
// module and the library's are two WebAssembly instances with two heaps: numbers and typed
// arrays come in over the game's heap and are copied into the library's here.
//
// The C++ side does the geometry (boxes to triangles, obstacle footprints, the voxel grid's
// size) and validation; this file runs the library's steps and keeps the crowd. It mirrors
// the native backend (detour_backend.cpp, recast_bake.cpp) step for step where the port's
// bindings allow; where they do not, the comment says so.
//
// The library files are copied beside this one at build time (cmake/web-nav.cmake):
//   vendor/core/index.mjs              @recast-navigation/core
//   vendor/wasm/recast-navigation.wasm.js, .wasm    @recast-navigation/wasm
import { init, Raw, RecastBuildContext } from './vendor/core/index.mjs';
import createRecastModule from './vendor/wasm/recast-navigation.wasm.js';

// Where each bake setting sits in the config array the C++ side fills (kConfig* there).
const Config = Object.freeze({
    cs: 0, ch: 1, slope: 2, walkableHeight: 3, walkableClimb: 4, walkableRadius: 5, maxEdgeLen: 6,
    maxEdgeError: 7, minRegionArea: 8, vertsPerPoly: 9, detailSampleDist: 10, detailSampleError: 11,
    bmin: 12, bmax: 15, width: 18, depth: 19, agentHeight: 20, agentRadius: 21, agentClimb: 22,
    length: 23,
});
// Floats per agent in readAgents' output: position, velocity, remaining distance, moving.
const kAgentFloats = 8;

const kWalkableFlag = 1;  // the default query filter accepts polygons with any flag; none is not walkable
const kQueryNodes = 2048;
const kInitialCapacity = 64;
const kInitialCrowdRadius = 1.0;
// A target that moved less than this rides along with a path search already under way
// instead of restarting it: chasers re-aim at a moving point every frame.
const kRetargetReach = 1.0;
// MoveTo's targets are surface points already; this only finds the polygon under one.
const kOnSurfaceHalfExtents = [0.25, 0.5, 0.25];
const kUpdateAnticipateTurns = 1, kUpdateObstacleAvoidance = 2, kUpdateSeparation = 4;
const kUpdateOptimizeVis = 8, kUpdateOptimizeTopo = 16;
const kMovingFlags = kUpdateAnticipateTurns | kUpdateOptimizeVis | kUpdateOptimizeTopo |
    kUpdateObstacleAvoidance | kUpdateSeparation;
// Agents that stand neither steer nor sample avoidance velocities; movers still steer around
// them and overlaps are still pushed apart.
const kStandingFlags = 0;

let M = null;  // the library's module, once loaded

// The .wasm beside the library's loader. A page fetches it; node (the tests) has no fetch
// when run with --no-experimental-fetch, so it is read from disk and handed over.
async function wasmBinaryForNode() {
    const isNode = typeof process !== 'undefined' && process.versions && process.versions.node;
    if (!isNode) return undefined;
    const fs = await import('node:fs/promises');
    return fs.readFile(new URL('./vendor/wasm/recast-navigation.wasm.wasm', import.meta.url));
}

async function load() {
    const wasmBinary = await wasmBinaryForNode();
    await init(() => createRecastModule(wasmBinary ? { wasmBinary } : {}));
    M = Raw.Module;
    scratch = {
        polyRef: new M.UnsignedIntRef(),
        point: new M.Vec3(),
        overPoly: new M.BoolRef(),
        agentParams: new M.dtCrowdAgentParams(),
        zero: [0, 0, 0],
    };
    filter = new M.dtQueryFilter();
    // After ready: it runs while the page fetches the game.
    setTimeout(warmUp, 0);
}

let bakes = 0;

// The first bake and crowd update of a page run cold, compiling the library's code as they go
// (twice the time of a later one on a course). A small bake and a few crowd steps take that
// cost before the game bakes its first level; they leave nothing behind.
function warmUp() {
    if (bakes > 0) return;
    try {
        const floor = new Float32Array([-5, 0, -5, -5, 0, 5, 5, 0, 5, 5, 0, -5]);
        const config = new Float32Array(Config.length);
        config.set([0.25, 0.125, 45, 10, 3, 2, 48, 1.3, 32, 6, 1.5, 0.125, -5, -0.12375, -5, 5, 0, 5, 40, 40, 1.2, 0.5, 0.4]);
        const obstacle = new Float32Array([4, -1.2, 1.06, -1, -1, 1, -1, 1, 1, -1, 1]);
        if (bake(floor, new Int32Array([0, 1, 2, 0, 2, 3]), new Uint8Array([63, 63]), obstacle, config).error) return;
        addAgent(0, -3, 0, -3, 1, 1, 1, 0.5, 1.2, 3.5, 8);
        moveTo(0, 3, 0, 3);
        for (let i = 0; i < 10; ++i) update(1 / 60);
        readAgents(new Float32Array(kAgentFloats), 1);
    } catch (error) {
        console.warn(`navigation warm-up failed: ${error && error.message ? error.message : error}`);
    } finally {
        clear();
        bakes = 0;
    }
}

let scratch = null;
let filter = null;
let navMesh = null;
let query = null;
let crowd = null;
let capacity = kInitialCapacity;
let crowdRadius = kInitialCrowdRadius;
// By the C++ side's agent id: { crowdIndex, params, standing, retarget, targetRef, target }.
let slots = [];

// ---- copying into the library's heap --------------------------------------------------------

function heapArray(ArrayClass, heapName, source) {
    const array = new ArrayClass();
    array.resize(source.length);
    if (source.length > 0) {
        const heap = M[heapName];  // read after resize: growing the heap replaces the views
        heap.set(source, array.getDataPointer() / heap.BYTES_PER_ELEMENT);
    }
    return array;
}

function freeArray(array) {
    if (!array) return;
    array.free();
    M.destroy(array);
}

// ---- baking --------------------------------------------------------------------------------

function stepFailed(step, context) {
    const messages = context.logs
        .filter((entry) => entry.category === M.RC_LOG_ERROR || entry.category === M.RC_LOG_WARNING)
        .map((entry) => entry.msg);
    return `${step} failed` + (messages.length ? `: ${messages.join('; ')}` : '');
}

// Obstacles are not voxelised: their footprints are cleared from the walkable floors before
// the erosion by the agent radius, which then keeps agents that far from them. Each footprint
// is [corner count, lowest y, highest y, x0, z0, x1, z1, ...].
function clearFootprints(context, footprints, compact) {
    for (let at = 0; at < footprints.length;) {
        const count = footprints[at];
        const low = footprints[at + 1], high = footprints[at + 2];
        const corners = new Float32Array(count * 3);
        for (let i = 0; i < count; ++i) {
            corners[i * 3] = footprints[at + 3 + i * 2];
            corners[i * 3 + 1] = low;
            corners[i * 3 + 2] = footprints[at + 4 + i * 2];
        }
        const verts = heapArray(M.FloatArray, 'HEAPF32', corners);
        Raw.Recast.markConvexPolyArea(context.raw, verts, count, low, high, Raw.Recast.NULL_AREA, compact);
        freeArray(verts);
        at += 3 + count * 2;
    }
}

function voxelize(context, config, vertices, triangles, areas, field) {
    const c = (i) => config[i];
    const bmin = [c(Config.bmin), c(Config.bmin + 1), c(Config.bmin + 2)];
    const bmax = [c(Config.bmax), c(Config.bmax + 1), c(Config.bmax + 2)];
    if (!Raw.Recast.createHeightfield(context.raw, field, c(Config.width), c(Config.depth), bmin, bmax,
                                      c(Config.cs), c(Config.ch))) {
        return stepFailed('making the voxel grid', context);
    }
    const verts = heapArray(M.FloatArray, 'HEAPF32', vertices);
    const tris = heapArray(M.IntArray, 'HEAP32', triangles);
    const triAreas = heapArray(M.UnsignedCharArray, 'HEAPU8', areas);
    const rasterized = Raw.Recast.rasterizeTriangles(context.raw, verts, vertices.length / 3, tris, triAreas,
                                                     areas.length, field, c(Config.walkableClimb));
    freeArray(verts);
    freeArray(tris);
    freeArray(triAreas);
    if (!rasterized) return stepFailed('voxelising the triangles', context);
    Raw.Recast.filterLowHangingWalkableObstacles(context.raw, c(Config.walkableClimb), field);
    // No ledge pass: a drop higher than the climb already breaks the link between voxels, and
    // the erosion by the agent radius keeps agents that far from every broken link.
    Raw.Recast.filterWalkableLowHeightSpans(context.raw, c(Config.walkableHeight), field);
    return '';
}

function buildPolygons(context, config, field, footprints, mesh, detail) {
    const c = (i) => config[i];
    const R = Raw.Recast;
    const compact = R.allocCompactHeightfield();
    const contours = R.allocContourSet();
    try {
        if (!R.buildCompactHeightfield(context.raw, c(Config.walkableHeight), c(Config.walkableClimb), field, compact)) {
            return stepFailed('compacting the voxel grid', context);
        }
        clearFootprints(context, footprints, compact);
        if (!R.erodeWalkableArea(context.raw, c(Config.walkableRadius), compact)) {
            return stepFailed('keeping the agent radius from walls', context);
        }
        // Layer partitioning: a fraction of the cost of watershed regions on a course-sized
        // grid, and as few polygons on its open rectangles.
        if (!R.buildLayerRegions(context.raw, compact, 0, c(Config.minRegionArea))) {
            return stepFailed('splitting the walkable area into regions', context);
        }
        if (!R.buildContours(context.raw, compact, c(Config.maxEdgeError), c(Config.maxEdgeLen), contours,
                             M.RC_CONTOUR_TESS_WALL_EDGES)) {
            return stepFailed('tracing region outlines', context);
        }
        if (!R.buildPolyMesh(context.raw, contours, c(Config.vertsPerPoly), mesh)) {
            return stepFailed('making polygons', context);
        }
        if (!R.buildPolyMeshDetail(context.raw, mesh, compact, c(Config.detailSampleDist),
                                   c(Config.detailSampleError), detail)) {
            return stepFailed('sampling polygon heights', context);
        }
        return '';
    } finally {
        R.freeContourSet(contours);
        R.freeCompactHeightfield(compact);
    }
}

// Packs the polygons as one Detour tile and makes the surface, its query and a crowd.
function makeSurface(config, mesh, detail) {
    const walkableArea = Raw.Recast.WALKABLE_AREA;
    const polygons = mesh.get_npolys();
    for (let i = 0; i < polygons; ++i) {
        const walkable = mesh.get_areas(i) === walkableArea;
        mesh.set_flags(i, walkable ? kWalkableFlag : 0);
        if (walkable) mesh.set_areas(i, 0);
    }
    const params = new M.dtNavMeshCreateParams();
    try {
        Raw.DetourNavMeshBuilder.setPolyMeshCreateParams(params, mesh);
        Raw.DetourNavMeshBuilder.setPolyMeshDetailCreateParams(params, detail);
        params.set_walkableHeight(config[Config.agentHeight]);
        params.set_walkableRadius(config[Config.agentRadius]);
        params.set_walkableClimb(config[Config.agentClimb]);
        params.set_cs(config[Config.cs]);
        params.set_ch(config[Config.ch]);
        params.set_buildBvTree(true);
        const created = Raw.DetourNavMeshBuilder.createNavMeshData(params);
        const ok = created.get_success();
        const data = created.get_navMeshData();
        M.destroy(created);
        if (!ok) {
            return `packing ${polygons} polygons with ${mesh.get_nverts()} corners failed; Detour takes at most ` +
                '65535 corners per bake, so use a larger voxelSize';
        }
        const surface = new M.NavMesh();
        // The surface takes the tile data over and frees it with itself.
        if (!surface.initSolo(data)) {
            surface.destroy();
            return 'Detour did not accept the baked tile';
        }
        const surfaceQuery = new M.NavMeshQuery();
        if (Raw.Detour.statusFailed(surfaceQuery.init(surface, kQueryNodes))) {
            surfaceQuery.destroy();
            surface.destroy();
            return 'Detour could not make a query for the surface';
        }
        navMesh = surface;
        query = surfaceQuery;
    } finally {
        M.destroy(params);
    }
    if (!makeCrowd(capacity, crowdRadius)) {
        clear();
        return 'Detour could not make a crowd for the surface';
    }
    return '';
}

// Bakes a surface from the game's triangles. `vertices` holds x, y, z per vertex,
// `triangles` three vertex indices per triangle, `areas` one per triangle (63 walkable, 0 not),
// `footprints` the obstacles (see clearFootprints), `config` the settings (see Config).
// Returns { polygons, error }: error is empty on success; polygons 0 with no error means
// nothing was walkable.
function bake(vertices, triangles, areas, footprints, config) {
    clear();
    ++bakes;
    if (!M) return { polygons: 0, error: 'the navigation library is not loaded yet' };
    if (config.length < Config.length) return { polygons: 0, error: `bake settings hold ${config.length} numbers` };
    const R = Raw.Recast;
    // Keeps Recast's messages so a failed step can say why; no timers.
    const context = new RecastBuildContext(true);
    context.raw.enableTimer(false);
    const field = R.allocHeightfield();
    const mesh = R.allocPolyMesh();
    const detail = R.allocPolyMeshDetail();
    try {
        let error = voxelize(context, config, vertices, triangles, areas, field);
        if (!error) error = buildPolygons(context, config, field, footprints, mesh, detail);
        if (error) return { polygons: 0, error };
        const polygons = mesh.get_npolys();
        if (polygons === 0) return { polygons: 0, error: '' };
        return { polygons, error: makeSurface(config, mesh, detail) };
    } catch (thrown) {
        clear();
        return { polygons: 0, error: `the navigation library failed: ${thrown && thrown.message ? thrown.message : thrown}` };
    } finally {
        R.freePolyMeshDetail(detail);
        R.freePolyMesh(mesh);
        R.freeHeightfield(field);
        M.destroy(context.raw);
        M.destroy(context.impl);
    }
}

// Drops the surface and every agent.
function clear() {
    if (crowd) Raw.Detour.freeCrowd(crowd);
    if (query) query.destroy();
    if (navMesh) navMesh.destroy();
    crowd = null;
    query = null;
    navMesh = null;
    slots = [];
}

function hasSurface() { return navMesh !== null; }

// ---- queries -------------------------------------------------------------------------------

// The polygon nearest to the point within the box of half extents around it, and the point
// on it (in scratch.point); 0 when there is none.
function nearestPoly(x, y, z, hx, hy, hz) {
    if (!query) return 0;
    const status = query.findNearestPoly([x, y, z], [hx, hy, hz], filter, scratch.polyRef, scratch.point,
                                         scratch.overPoly);
    if (Raw.Detour.statusFailed(status)) return 0;
    return scratch.polyRef.get_value();
}

// Writes the surface point nearest to (x, y, z) within (hx, hy, hz) into out[0..2].
function nearestPoint(x, y, z, hx, hy, hz, out) {
    if (!nearestPoly(x, y, z, hx, hy, hz)) return false;
    out[0] = scratch.point.get_x();
    out[1] = scratch.point.get_y();
    out[2] = scratch.point.get_z();
    return true;
}

// ---- the crowd -----------------------------------------------------------------------------

function makeCrowd(newCapacity, maxRadius) {
    const made = Raw.Detour.allocCrowd();
    if (!made.init(newCapacity, maxRadius, navMesh.getNavMesh())) {
        Raw.Detour.freeCrowd(made);
        return false;
    }
    // 11 velocity samples an agent instead of Detour's 75 or so: sampling is most of a crowd
    // update with 60 chasers, and the coarser choice is not visible at phone size.
    const defaults = made.getObstacleAvoidanceParams(0);
    const avoidance = new M.dtObstacleAvoidanceParams();
    avoidance.set_velBias(0.5);
    avoidance.set_weightDesVel(defaults.get_weightDesVel());
    avoidance.set_weightCurVel(defaults.get_weightCurVel());
    avoidance.set_weightSide(defaults.get_weightSide());
    avoidance.set_weightToi(defaults.get_weightToi());
    avoidance.set_horizTime(defaults.get_horizTime());
    avoidance.set_gridSize(defaults.get_gridSize());
    avoidance.set_adaptiveDivs(5);
    avoidance.set_adaptiveRings(2);
    avoidance.set_adaptiveDepth(1);
    made.setObstacleAvoidanceParams(0, avoidance);
    M.destroy(avoidance);
    if (crowd) Raw.Detour.freeCrowd(crowd);
    crowd = made;
    capacity = newCapacity;
    crowdRadius = maxRadius;
    return true;
}

function crowdParams(slot) {
    const p = scratch.agentParams;
    p.set_radius(slot.params.radius);
    p.set_height(slot.params.height);
    p.set_maxAcceleration(slot.params.acceleration);
    p.set_maxSpeed(slot.params.speed);
    // Others and walls this near are steered around; wider finds more of them to weigh.
    p.set_collisionQueryRange(slot.params.radius * 6.0);
    p.set_pathOptimizationRange(slot.params.radius * 30.0);
    p.set_separationWeight(2.0);
    p.set_updateFlags(slot.standing ? kStandingFlags : kMovingFlags);
    p.set_obstacleAvoidanceType(0);
    p.set_queryFilterType(0);
    return p;
}

function agentCount() {
    let count = 0;
    for (const slot of slots) if (slot) ++count;
    return count;
}

// Detour's crowd has a fixed size and a fixed largest radius; past either it is made anew
// with every agent carried over where it stands.
function growCrowd(newCapacity, maxRadius) {
    const carried = slots.map((slot) => {
        if (!slot) return null;
        const agent = crowd.getAgent(slot.crowdIndex);
        return {
            position: [agent.get_npos(0), agent.get_npos(1), agent.get_npos(2)],
            velocity: [agent.get_vel(0), agent.get_vel(1), agent.get_vel(2)],
        };
    });
    if (!makeCrowd(newCapacity, maxRadius)) return false;
    slots.forEach((slot, id) => {
        if (!slot) return;
        slot.crowdIndex = crowd.addAgent(carried[id].position, crowdParams(slot));
        const agent = crowd.getEditableAgent(slot.crowdIndex);
        for (let k = 0; k < 3; ++k) agent.set_vel(k, carried[id].velocity[k]);
        if (slot.standing) {
            crowd.requestMoveVelocity(slot.crowdIndex, scratch.zero);
        } else {
            slot.retarget = true;
        }
    });
    return true;
}

// Adds agent `id` standing at the surface point nearest to (x, y, z) within (hx, hy, hz).
function addAgent(id, x, y, z, hx, hy, hz, radius, height, speed, acceleration) {
    if (!crowd || !nearestPoly(x, y, z, hx, hy, hz)) return false;
    const point = [scratch.point.get_x(), scratch.point.get_y(), scratch.point.get_z()];
    const params = { radius, height, speed, acceleration };
    if (agentCount() >= capacity || radius > crowdRadius) {
        const newCapacity = agentCount() >= capacity ? capacity * 2 : capacity;
        if (!growCrowd(newCapacity, Math.max(crowdRadius, radius))) return false;
    }
    const slot = { crowdIndex: -1, params, standing: true, retarget: false, targetRef: 0, target: [0, 0, 0] };
    slot.crowdIndex = crowd.addAgent(point, crowdParams(slot));
    if (slot.crowdIndex < 0) return false;
    slots[id] = slot;
    return true;
}

function find(id) { return crowd && id >= 0 && id < slots.length ? slots[id] || null : null; }

function removeAgent(id) {
    const slot = find(id);
    if (!slot) return;
    crowd.removeAgent(slot.crowdIndex);
    slots[id] = null;
}

// True when the crowd had to be made anew for a wider agent (which restarts every move).
function setAgentParams(id, radius, height, speed, acceleration) {
    const slot = find(id);
    if (!slot) return false;
    slot.params = { radius, height, speed, acceleration };
    if (radius > crowdRadius) {
        growCrowd(capacity, radius);
        return true;
    }
    crowd.updateAgentParameters(slot.crowdIndex, crowdParams(slot));
    return false;
}

// Starts a move to the surface point (x, y, z); the crowd's path search takes a target the
// agent cannot reach to the reachable point nearest to it. False when the agent stands
// instead: there is no surface at the target.
function moveTo(id, x, y, z) {
    const slot = find(id);
    if (!slot) return false;
    const ref = nearestPoly(x, y, z, ...kOnSurfaceHalfExtents);
    if (!ref) {
        stand(id);
        return false;
    }
    slot.target = [scratch.point.get_x(), scratch.point.get_y(), scratch.point.get_z()];
    slot.targetRef = ref;
    slot.retarget = true;
    if (slot.standing) {
        slot.standing = false;
        crowd.updateAgentParameters(slot.crowdIndex, crowdParams(slot));
    }
    return true;
}

// Brakes to a stand and stays there.
function stand(id) {
    const slot = find(id);
    if (!slot) return;
    slot.retarget = false;
    // A velocity request of zero brakes the agent; dropping the target instead would leave it
    // gliding on its last desired velocity, which the crowd keeps for targetless agents.
    crowd.requestMoveVelocity(slot.crowdIndex, scratch.zero);
    if (!slot.standing) {
        slot.standing = true;
        crowd.updateAgentParameters(slot.crowdIndex, crowdParams(slot));
    }
}

function distance(a, agent) {
    const dx = a[0] - agent.get_targetPos(0), dy = a[1] - agent.get_targetPos(1), dz = a[2] - agent.get_targetPos(2);
    return Math.sqrt(dx * dx + dy * dy + dz * dz);
}

function requestTarget(slot) {
    crowd.requestMoveTarget(slot.crowdIndex, slot.targetRef, slot.target);
    slot.retarget = false;
}

// The native backend slides the end of a valid path along to a nearby new target; the port
// binds no path corridor calls, so here a valid path is asked for again (the crowd's quick
// search from the current corridor, within the same update) unless the target stayed put.
function handOverTarget(slot) {
    const agent = crowd.getEditableAgent(slot.crowdIndex);
    const gap = distance(slot.target, agent);
    const near = gap <= kRetargetReach;
    switch (agent.get_targetState()) {
        case M.DT_CROWDAGENT_TARGET_VALID:
            if (gap < 1e-4 && agent.get_targetRef() === slot.targetRef) {
                slot.retarget = false;
                return;
            }
            requestTarget(slot);
            return;
        case M.DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case M.DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            // Restarting a long search every frame would starve it; a nearby target in the same
            // polygon rides along with the search, any other waits for it to finish.
            if (!near) {
                requestTarget(slot);
            } else if (slot.targetRef === agent.get_targetRef()) {
                for (let k = 0; k < 3; ++k) agent.set_targetPos(k, slot.target[k]);
                slot.retarget = false;
            }
            return;
        default:
            requestTarget(slot);
    }
}

// Moves every agent by dt seconds, avoiding one another.
function update(dt) {
    if (!crowd || !(dt > 0)) return;
    for (const slot of slots) {
        if (slot && slot.retarget) handOverTarget(slot);
    }
    crowd.update(dt, null);
}

// Along the agent's corners to the end of its path; infinite when the corners stop short of it.
function remainingAlongCorners(agent) {
    const corners = agent.get_ncorners();
    if (corners === 0) return 0;
    if ((agent.get_cornerFlags(corners - 1) & M.DT_STRAIGHTPATH_END) === 0) return Infinity;
    let x = agent.get_npos(0), y = agent.get_npos(1), z = agent.get_npos(2);
    let total = 0;
    for (let i = 0; i < corners; ++i) {
        const cx = agent.get_cornerVerts(i * 3), cy = agent.get_cornerVerts(i * 3 + 1), cz = agent.get_cornerVerts(i * 3 + 2);
        total += Math.sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y) + (cz - z) * (cz - z));
        x = cx;
        y = cy;
        z = cz;
    }
    return total;
}

// Writes the state of agents 0 .. count-1 into out, kAgentFloats each: position, velocity,
// remaining distance along the path (0 standing, infinite while the path's end is not known),
// moving (1 or 0). Ids without an agent get zeros.
function readAgents(out, count) {
    out.fill(0, 0, count * kAgentFloats);
    const valid = M ? M.DT_CROWDAGENT_TARGET_VALID : 0;
    for (let id = 0; id < count; ++id) {
        const slot = find(id);
        if (!slot) continue;
        const agent = crowd.getAgent(slot.crowdIndex);
        const at = id * kAgentFloats;
        for (let k = 0; k < 3; ++k) {
            out[at + k] = agent.get_npos(k);
            out[at + 3 + k] = agent.get_vel(k);
        }
        if (slot.standing) {
            out[at + 6] = 0;
        } else if (slot.retarget || agent.get_targetState() !== valid) {
            out[at + 6] = Infinity;
        } else {
            out[at + 6] = remainingAlongCorners(agent);
        }
        out[at + 7] = slot.standing ? 0 : 1;
    }
}

globalThis.stairrunNav = {
    ready: load(),
    agentFloats: kAgentFloats,
    configLength: Config.length,
    bake,
    clear,
    hasSurface,
    agentCount,  // for tests and the console: agents on the surface now
    nearestPoint,
    addAgent,
    removeAgent,
    setAgentParams,
    moveTo,
    stand,
    update,
    readAgents,
};
