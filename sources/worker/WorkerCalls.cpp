/*
 * Adds a log line with the number of attempts when a write was sent more than once, worded by the
 * kind of write.
 */
#include "worker/WorkerCalls.h"

#include "model/TDnsZone.h"

#include <QCoreApplication>

void WorkerCalls::logSentAgain(const TDnsZone& zone, WriteKind kind) {
    const qint32 attempts = zone.WriteAttempts();
    // One attempt is the normal case and gets no line.
    if (attempts <= 1) {
        return;
    }
    logText(kind == WriteKind::Import
                ? QCoreApplication::translate(
                      "TDnsThread", "The server was busy; the import was tried again (%n attempts).", nullptr, attempts)
                : QCoreApplication::translate(
                      "TDnsThread", "The server was busy; the save was tried again (%n attempts).", nullptr, attempts));
}
