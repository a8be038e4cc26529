#pragma once

// In test mode only: shows the whole of Debug.txt in a test box, then deletes the file.
void show_debug();
