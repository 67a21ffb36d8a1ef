// The C++ navigation backend's calls into the page's navigation bridge (web/nav/bridge.js,
// loaded as globalThis.stairrunNav before the game starts). Arrays are views of this module's
// heap; the bridge copies what it keeps.
mergeInto(LibraryManager.library, {
  $stairrunNavBridge: function() {
    var nav = globalThis.stairrunNav;
    if (!nav || typeof nav.bake !== 'function') {
      throw new Error('the navigation bridge is missing: the page must import nav/bridge.js and await ' +
                      'globalThis.stairrunNav.ready before it loads the game');
    }
    return nav;
  },

  stairrun_nav_bake__deps: ['$stairrunNavBridge'],
  stairrun_nav_bake: function(vertices, vertexCount, indices, areas, triangleCount, footprints, footprintFloats,
                              config, error, errorCapacity) {
    var result;
    try {
      var nav = stairrunNavBridge();
      result = nav.bake(HEAPF32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * 3),
                        HEAP32.subarray(indices >> 2, (indices >> 2) + triangleCount * 3),
                        HEAPU8.subarray(areas, areas + triangleCount),
                        HEAPF32.subarray(footprints >> 2, (footprints >> 2) + footprintFloats),
                        HEAPF32.subarray(config >> 2, (config >> 2) + nav.configLength));
    } catch (thrown) {
      result = { polygons: 0, error: String(thrown && thrown.message ? thrown.message : thrown) };
    }
    if (result.error) {
      stringToUTF8(result.error, error, errorCapacity);
      return -1;
    }
    return result.polygons;
  },

  stairrun_nav_clear: function() {
    var nav = globalThis.stairrunNav;
    if (nav && nav.clear) nav.clear();
  },

  stairrun_nav_nearest_point__deps: ['$stairrunNavBridge'],
  stairrun_nav_nearest_point: function(x, y, z, hx, hy, hz, out) {
    return stairrunNavBridge().nearestPoint(x, y, z, hx, hy, hz, HEAPF32.subarray(out >> 2, (out >> 2) + 3)) ? 1 : 0;
  },

  stairrun_nav_add_agent__deps: ['$stairrunNavBridge'],
  stairrun_nav_add_agent: function(id, x, y, z, hx, hy, hz, radius, height, speed, acceleration) {
    return stairrunNavBridge().addAgent(id, x, y, z, hx, hy, hz, radius, height, speed, acceleration) ? 1 : 0;
  },

  stairrun_nav_remove_agent__deps: ['$stairrunNavBridge'],
  stairrun_nav_remove_agent: function(id) { stairrunNavBridge().removeAgent(id); },

  stairrun_nav_set_agent_params__deps: ['$stairrunNavBridge'],
  stairrun_nav_set_agent_params: function(id, radius, height, speed, acceleration) {
    return stairrunNavBridge().setAgentParams(id, radius, height, speed, acceleration) ? 1 : 0;
  },

  stairrun_nav_move_to__deps: ['$stairrunNavBridge'],
  stairrun_nav_move_to: function(id, x, y, z) { return stairrunNavBridge().moveTo(id, x, y, z) ? 1 : 0; },

  stairrun_nav_stand__deps: ['$stairrunNavBridge'],
  stairrun_nav_stand: function(id) { stairrunNavBridge().stand(id); },

  stairrun_nav_update__deps: ['$stairrunNavBridge'],
  stairrun_nav_update: function(deltaTime) { stairrunNavBridge().update(deltaTime); },

  stairrun_nav_read_agents__deps: ['$stairrunNavBridge'],
  stairrun_nav_read_agents: function(out, count) {
    var nav = stairrunNavBridge();
    nav.readAgents(HEAPF32.subarray(out >> 2, (out >> 2) + count * nav.agentFloats), count);
  },
});
