#include "app/view_edit/view_edit_wait.h"

bool view_edit_waitinG = false;
