#include "settings/setting_value.h"
