#pragma once

#include "platform/backend/ObjectRecord.h"
#include "platform/backend/Service.h"

#include <vector>

namespace backend {

// The order a query's sort keys give: numbers (integers and fractions together) numerically, text by
// bytes, dates by time, false before true. A missing or null value sorts before any other; values of
// different kinds sort by kind. Stable, so equal records keep their stored order.
int compareValues(const Value* a, const Value* b);
void sortRecords(std::vector<ObjectRecord>& records, const std::vector<SortKey>& order);

} // namespace backend
