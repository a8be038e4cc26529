#pragma once

// The warning about what is lost with a forgotten password or key: message n in an
// information box, followed by the advice on keeping keys (346) unless n is the warning
// about private keys (350), which says it for itself.
void lost_pw_msg(short number);
