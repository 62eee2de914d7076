#pragma once

#include <functional>

#include "settings/setting_value.h"

namespace vantorell {

// The user's 12- or 24-hour choice, never Auto; logs "System time format: {} hours".
TimeFormat system_time_format();

}  // namespace vantorell
