#pragma once
// Wiring faults, found when content loads: a reference a component marks as needed
// (f("LM", LM, kNeeded) in its Fields) that its scene or template left empty.
#include <string>
#include <vector>

namespace platform {

class GameObject;

// One line for each needed reference left empty in the tree under `root`, inactive objects
// included, in tree order: "GameManager: GameController.LM is not set".
std::vector<std::string> UnsetNeededReferences(const GameObject& root);

}  // namespace platform
