#pragma once
// The messaging service's click-to-chat base address (an https address), one setting for every
// screen that hands a text to a phone: the customer's reminder, the Z report's share and the
// sale ticket's share (chat_share.h).
// "https://wa.me" while it is not set.
inline constexpr char kChatBaseSetting[] = "chat.base";
inline constexpr char kChatBaseDefault[] = "https://wa.me";
