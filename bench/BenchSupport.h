#pragma once

#include "fixtures/PdnsServer.h"

#include <QString>

#include <functional>
#include <vector>

// What the benchmarks share: a generated zone, medians, and a plain curl download of a zone to compare with.
namespace bench {

// Master-file text of a zone of about records records of the common types.
QString zoneText(const QString& zone, int records);
// Master-file text of a zone of records records as zones in use mix them: A, AAAA, MX, TXT of several lengths,
// CNAME and SRV, under names of one to three labels.
QString mixedZoneText(const QString& zone, int records);
double median(std::vector<double> values);
// The request headers for the curl tool, in a file of the scratch folder, so that the key is not on its command line.
QString writeHeaderFile(const PdnsServer& server, const QString& folder);
// A plain download of the zone by the curl tool into target: same server, same headers. Milliseconds.
double curlDownloadMs(const PdnsServer& server, const QString& zone, const QString& target, const QString& headers);
// A plain GET of url by the curl tool into target. Milliseconds.
double curlGetMs(const QString& url, const QString& target, const QString& headers);
// One PATCH by curl that replaces the RRset name (absolute) and type with these contents and this TTL: what a save
// of one changed record asks of the server at the least.
double curlPatchMs(const PdnsServer& server, const QString& zone, const QString& name, const QString& type, int ttl,
                   const QStringList& contents, const QString& headers);

// A line of /proc/self/status in MiB, e.g. VmHWM (peak resident memory) or VmRSS.
double statusMiB(const char* field);
// Lowers the process's recorded peak memory (VmHWM) to what it holds now, so that the next peak is the next step's
// own and not an earlier step's; false where the system does not allow it.
bool resetPeakMemory();

// Serves the event loop until done() holds; false after timeoutMs. Sleeps between events rather than spinning, so
// that the worker and the server keep both cores.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 600000);

}  // namespace bench
