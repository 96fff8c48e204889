#pragma once

#include "platform/backend/ObjectRecord.h"
#include "platform/backend/Service.h"

#include <vector>

namespace backend {

// The order a query's sort keys give, as the development backend sorts: a missing or null value
// after every present one in either direction; otherwise by kind (numbers, text, Booleans, dates, the
// rest), then numbers numerically (integers and fractions together), text by bytes, false before true,
// dates by time; lists, maps and files count as equal. Stable, so ties keep their stored order.
// For present, non-null values only.
int compareValues(const Value& a, const Value& b);
void sortRecords(std::vector<ObjectRecord>& records, const std::vector<SortKey>& order);

} // namespace backend
