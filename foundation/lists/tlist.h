#pragma once

// The list templates of the system: the value list TListN<T> and the owning list TListR<T>
// over their common base TListB, with the free functions on lists.

#include "foundation/lists/list_functions.h"
#include "foundation/lists/tlistb.h"
#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
