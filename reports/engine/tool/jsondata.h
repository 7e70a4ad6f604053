#pragma once

#include "reports/engine/memorydatasource.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace kx {

// Report data sets from a JSON file, for printing a layout without a database:
//   { "dataSets": [
//       { "name": "Invoice",
//         "fields": [ "Invoice No", {"name": "KEYID", "alias": "KEYID", "hidden": true},
//                     {"name": "INVDATE", "alias": "Invoice Date", "type": "date"} ],
//         "rows": [ ["INV-1", 7, "2024-05-06"], ... ],
//         "master": { "dataSet": "Orders", "masterField": "KEYID", "field": "FKEYID" } } ] }
// Field types: "text" (the default; JSON numbers are read as doubles), "integer", "date"
// (yyyy-MM-dd), "datetime" (ISO 8601), "binary" (base64, for pictures). A plain string in
// "fields" names a field whose alias is the same. Masters come before their details.
std::vector<std::unique_ptr<MemoryDataSource>> loadJsonDataSets(const QByteArray &json);

} // namespace kx
