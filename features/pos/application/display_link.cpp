#include "features/pos/application/display_link.h"

const Provider<DisplayLink> displayLinkProvider{"displayLinkProvider",
                                                [](ServiceContainer&) { return std::make_shared<DisplayLink>(); }};
