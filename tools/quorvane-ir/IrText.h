#pragma once
// The suite's 512-byte IR code as ir-ctl text: an optional "carrier N"
// line, then "+pulse -space ..." in microseconds. Reading also takes
// ir-ctl's "pulse N" / "space N" lines and '#' comments.

#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/capture/IrCode.h"

namespace quorvane::tools {

std::string ToIrCtlText(const platform::IrCode& code);
platform::Result<platform::IrCode> ParseIrCtlText(std::string_view text);

}  // namespace quorvane::tools
