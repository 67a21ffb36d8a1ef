#pragma once
// Marks the root of an enemy group; child 0's local scale x and z size the group's area.
#include "platform/core/component.h"

class EnemyPlacer : public platform::Component {};
