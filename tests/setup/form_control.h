#pragma once

// How the installer's tests reach a form's controls: by the names its layout gives them, as
// the user and the end-to-end runs find them, never through the form's own members. The
// shared test support may bring the same helper; then it is that one.

#if __has_include("tests/support/form_control.h")
#include "tests/support/form_control.h"
#else
#include <gtest/gtest.h>

#include "platform/vcl/tobject.h"
#include "tests/support/text_printers.h"

// The form's control of that name; a missing one or one of another type fails the test.
template <class T> T* control(const TComponent* form, const char16_t* name) {
    T* found = find_component<T>(form, name);
    EXPECT_NE(found, nullptr) << "no control " << to_utf8(name);
    return found;
}
#endif
