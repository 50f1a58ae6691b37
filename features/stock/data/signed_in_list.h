#pragma once

#include "features/auth/application/signed_in.h"
