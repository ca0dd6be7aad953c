#pragma once

#include <string>

namespace veyra::host {

// A modal error message, shown before any window exists. Returns when the
// user closes it (or at once, when `dismissAutomatically` is set for tests).
void showErrorDialog(const std::string& title, const std::string& message, bool dismissAutomatically);

}  // namespace veyra::host
