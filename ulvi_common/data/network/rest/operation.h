#pragma once

// What an operation's source file includes: the client with its call helper, the answer kinds, and the
// whole JSON library for raw JSON answers.
#include "base/json/json.h"
#include "ulvi_common/data/network/rest/answer.h"
#include "ulvi_common/data/network/rest/rest_client.h"
