#pragma once

#include "fixtures/PdnsServer.h"

#include <QString>

#include <vector>

// What the benchmarks share: a generated zone, medians, and a plain curl download of a zone to compare with.
namespace bench {

// Master-file text of a zone of about records records of the common types.
QString zoneText(const QString& zone, int records);
double median(std::vector<double> values);
// The request headers for the curl tool, in a file of the scratch folder, so that the key is not on its command line.
QString writeHeaderFile(const PdnsServer& server, const QString& folder);
// A plain download of the zone by the curl tool into target: same server, same headers. Milliseconds.
double curlDownloadMs(const PdnsServer& server, const QString& zone, const QString& target, const QString& headers);
// One PATCH by curl that replaces the RRset name (absolute) and type with these contents and this TTL: what a save
// of one changed record asks of the server at the least.
double curlPatchMs(const PdnsServer& server, const QString& zone, const QString& name, const QString& type, int ttl,
                   const QStringList& contents, const QString& headers);

}  // namespace bench
