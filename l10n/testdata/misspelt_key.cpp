// Must not compile: the key is misspelt (the test l10n_misspelt_key_fails_the_build builds it).
#include "l10n/message_keys.h"

constexpr l10n::MessageKey kTitle("customersTitel");

int main() { return kTitle.isEmpty() ? 1 : 0; }
