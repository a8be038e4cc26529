#pragma once

#include <string>

// What the layer has to say for the diagnostic log: what a disk cannot do, which is no failure
// of the program but worth knowing when something goes wrong on that disk later. The program
// gives the sink (its log); without one a note goes nowhere.
namespace plat::os {

using TLayerNoteSink = void (*)(const std::string& text);

// Installs the sink; returns the one replaced.
TLayerNoteSink set_layer_note_sink(TLayerNoteSink sink);
// Hands `text` to the sink the first time in the run that `key` is noted.
void layer_note_once(const std::string& key, const std::string& text);

} // namespace plat::os
