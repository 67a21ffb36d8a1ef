#pragma once
// Where --autoplay finds its bot. The bot reads the game's scene, so it lives with the game and
// registers itself here; the app only asks for an input source.
#include <memory>

#include "platform/input/input.h"

namespace platform {

struct BotOptions {
    int levels = 0;  // levels to complete before the bot stops playing; 0: as many as time allows
};

using BotFactory = std::unique_ptr<InputSource> (*)(const BotOptions&);

void SetBotFactory(BotFactory factory);
// A new bot, or null when the build has none.
std::unique_ptr<InputSource> MakeBot(const BotOptions& options = {});

struct BotRegistration {
    explicit BotRegistration(BotFactory factory) { SetBotFactory(factory); }
};

}  // namespace platform
