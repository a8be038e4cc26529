#pragma once

// The toolkit's own diagnostics. Its debug and info lines (what its event reader or a
// platform plugin traces) mean nothing to a user, and on standard error they reach the
// terminal or the session's log of every start of both programs; they go nowhere. Its
// warnings and worse still go where the toolkit sends them.
namespace plat::vcl {

// Installs the filter for this process, once; later calls change nothing.
void filter_toolkit_messages();

} // namespace plat::vcl
