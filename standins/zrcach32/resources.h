// String ids of the glyph cache library.
#pragma once

namespace zrc {
constexpr unsigned kDisplayNameId = 1000;
constexpr unsigned kInternalNameId = 1001;
}  // namespace zrc
