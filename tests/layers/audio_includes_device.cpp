// Compiled with the audio library's include roots by "layers_audio_cannot_include_device": the
// device services hand sounds to the audio module, never the other way round.
#include "platform/audio/audio.h"
#include "platform/device/device.h"
