#pragma once
// Where --autoplay finds its bot. The bot reads the game's scene, so it lives with the game and
// registers itself here; the app only asks for an input source.
#include <memory>

#include "platform/input/input.h"

namespace platform {

using BotFactory = std::unique_ptr<InputSource> (*)();

void SetBotFactory(BotFactory factory);
// A new bot, or null when the build has none.
std::unique_ptr<InputSource> MakeBot();

struct BotRegistration {
    explicit BotRegistration(BotFactory factory) { SetBotFactory(factory); }
};

}  // namespace platform
