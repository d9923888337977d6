#pragma once

namespace tamrin {

// The characters the programs' key handlers look for.
inline constexpr char16_t kEnterKey = 13;
inline constexpr char16_t kEscKey = 27;

}  // namespace tamrin
