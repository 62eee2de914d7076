#include "settings/settings_map.h"
