#pragma once

// The organization model with its records' full definitions, for the files that read or write its records
// (`SourceDTO_Organization()`, `SourceDTO_ErpData()`, `erpData()`, the onboarding project); the model's header
// only names them.

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
