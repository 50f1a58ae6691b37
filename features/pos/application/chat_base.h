#pragma once
// The messaging service's click-to-chat base address (an https address), one setting for every
// screen that hands a text to a phone: the customer's reminder and the Z report's share.
// "https://wa.me" while it is not set.
inline constexpr char kChatBaseSetting[] = "chat.base";
inline constexpr char kChatBaseDefault[] = "https://wa.me";
