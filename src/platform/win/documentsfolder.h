#pragma once
#include <string>

namespace platform::win {

// The user's documents folder (CSIDL_PERSONAL), created when missing; empty when Windows
// cannot give it.
std::wstring documentsFolder();

} // namespace platform::win
