#pragma once
// The handler's freedesktop files as shipped in data/ and compiled in, so
// that "/R" writes what cmake --install lays out. The desktop entry's
// @EXEC@ is the executable as one Exec argument.

#include <string_view>

namespace quorvane::iepg::templates {

extern const std::string_view kMimePackage;   // data/mime/quorvane-teskiepg.xml
extern const std::string_view kDesktopEntry;  // data/applications/quorvane-teskiepg.desktop.in

}  // namespace quorvane::iepg::templates
