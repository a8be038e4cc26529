#pragma once

// The user-interface service of the foundation library over the class-library layer: real
// message boxes, the event loop, focus, cursor, clipboard and beeps.

// Installs it (both programs do at start).
void install_vcl_ui_service();
