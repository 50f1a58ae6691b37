#pragma once

// The kitchen bell. The sound itself comes with the kitchen display; until then playing it
// does nothing.
namespace KdsSound {

void play();

}  // namespace KdsSound
