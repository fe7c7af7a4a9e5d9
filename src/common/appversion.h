#pragma once
// The program's version: major, minor and revision (the project's version
// in the build).

namespace App {

inline constexpr int Major = VANTOREL_VERSION_MAJOR;
inline constexpr int Minor = VANTOREL_VERSION_MINOR;
inline constexpr int Revision = VANTOREL_VERSION_REVISION;

}  // namespace App
