#pragma once

// No text of the system grows past this many characters; a buffer that receives text
// through the bounded copy needs room for one more unit.
inline constexpr int MAX_STRING_LEN = 73000;
