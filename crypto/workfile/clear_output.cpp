#include "crypto/workfile/clear_output.h"

// Unbuffered: a full disk is met by the write that meets it.
bool TClearOutput::Create(const TString& target) { return work_.Create(target, "tmp", false); }

bool TClearOutput::Write(const unsigned char* data, unsigned n) { return work_.Write(data, n); }

bool TClearOutput::Finish() { return work_.Finish(); }

TPlaced TClearOutput::Publish(const TString& target) { return work_.Publish(target); }

void TClearOutput::Discard() { work_.Discard(); }

bool TClearOutput::OutOfRoom() const { return work_.OutOfRoom(); }
