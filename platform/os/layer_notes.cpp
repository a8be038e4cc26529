/*
 * Keeps the set of keys already noted, so that a key passes its text to the sink once until the
 * registered reset clears the set.
 */
#include "platform/os/layer_notes.h"

#include <atomic>
#include <mutex>
#include <set>

#include "platform/os/state_resets.h"

namespace plat::os {

namespace {
std::atomic<TLayerNoteSink> sinK{nullptr};
std::mutex noteD_lock;
std::set<std::string> noteD;
[[maybe_unused]] const bool noted_reset = add_state_reset([] {
    const std::lock_guard<std::mutex> hold(noteD_lock);
    noteD.clear();
});
} // namespace

TLayerNoteSink set_layer_note_sink(TLayerNoteSink sink) { return sinK.exchange(sink); }

void layer_note_once(const std::string& key, const std::string& text) {
    {
        // The lock ends with this block: the sink runs outside it and may note something itself
        // without a deadlock. A key is used up even while no sink is installed.
        const std::lock_guard<std::mutex> hold(noteD_lock);
        if (!noteD.insert(key).second)
            return;
    }
    if (TLayerNoteSink sink = sinK.load())
        sink(text);
}

} // namespace plat::os
