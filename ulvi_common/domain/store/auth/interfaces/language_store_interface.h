#pragma once

// The interface lives with the language store that implements it.
#include "ulvi_common/core/localization/language_store_interface.h"
