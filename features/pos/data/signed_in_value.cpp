#include "features/pos/data/signed_in_value.h"
