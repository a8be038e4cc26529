#pragma once

// The picture-open dialog: asks again until the user picks a bitmap, JPEG or PDF file or
// cancels. The current folder is left as it was.

class TString;
class TComponent;

bool picture_dialog(TString& path, TComponent* owner, const TString& title, const char16_t* folder);
