// Compiled with the flow folder's include roots by "layers_game_cannot_include_bot": the bot
// is a developer's tool that plays the game; nothing of the game knows it.
#include "flow/GameController.h"
#include "bot/Autoplay.h"
