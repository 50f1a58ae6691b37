#include "features/kds/application/kds_sound.h"

namespace KdsSound {

void play() {}

}  // namespace KdsSound
