#pragma once

// base::rx, the reactive state library: everything in one include.

#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_future.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_map.h"
#include "base/rx/observable_set.h"
#include "base/rx/reaction.h"
#include "base/rx/spy.h"
