/*
 * Keeps one secret per profile name through QtKeychain jobs and turns the end of each job into an
 * Answer. read(), write() and remove() each build a job with the profile's name as its key and
 * give it to run(), which sets the shared options and starts it. move() is chained from those
 * three, each step begun from the answer to the one before.
 */
#include "app/profiles/ProfileKeys.h"

#include <QCoreApplication>
#include <QObject>

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

const QString ProfileKeys::ServiceName = u"varnel-client"_s;

namespace {

QString problemOf(const QKeychain::Job& job) {
    if (job.error() == QKeychain::NoError) {
        return {};
    }
    return QCoreApplication::translate("ProfileKeys", "no secret store answers (%1)").arg(job.errorString());
}

// Starts job and hands its answer to done once it has finished. Jobs delete themselves after their signal; the
// insecure fallback (a plain file) stays off, so that a key never reaches the disk in the clear.
void run(QKeychain::Job* job, const QObject* context, const std::function<void(QKeychain::Job&)>& done) {
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    // Tied to context, the connection goes when that object is destroyed, so done is not called
    // after that. It is made before start() so that no finish can be missed.
    QObject::connect(job, &QKeychain::Job::finished, context, [done](QKeychain::Job* finished) { done(*finished); });
    job->start();
}

}  // namespace

void ProfileKeys::read(const QString& profile, const QObject* context, Done done) {
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(profile);
    run(job, context, [done = std::move(done)](QKeychain::Job& finished) {
        // Nothing stored is an ordinary answer: key and problem both stay empty.
        if (finished.error() == QKeychain::EntryNotFound) {
            done({});
            return;
        }
        const QString problem = problemOf(finished);
        done({problem.isEmpty() ? static_cast<QKeychain::ReadPasswordJob&>(finished).textData() : QString(), problem});
    });
}

void ProfileKeys::write(const QString& profile, const QString& key, const QObject* context, Done done) {
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(profile);
    job->setTextData(key);
    run(job, context, [done = std::move(done)](QKeychain::Job& finished) { done({{}, problemOf(finished)}); });
}

void ProfileKeys::remove(const QString& profile, const QObject* context, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(ServiceName);
    job->setKey(profile);
    run(job, context, [done = std::move(done)](QKeychain::Job& finished) {
        done({{}, finished.error() == QKeychain::EntryNotFound ? QString() : problemOf(finished)});
    });
}

void ProfileKeys::move(const QString& from, const QString& to, const QObject* context, Done done) {
    read(from, context, [from, to, context, done = std::move(done)](const Answer& old) {
        // An empty key without a problem means none was remembered, so the entry under the new
        // name stays untouched.
        if (!old.problem.isEmpty() || old.key.isEmpty()) {
            done(old);
            return;
        }
        // Removal waits for a write without a problem; a failed one leaves the key under its old
        // name.
        write(to, old.key, context, [from, context, done](const Answer& written) {
            if (!written.problem.isEmpty()) {
                done(written);
                return;
            }
            remove(from, context, done);
        });
    });
}

QString ProfileKeys::cannotRemember(const QString& problem) {
    return QCoreApplication::translate("ProfileKeys", "The key cannot be remembered: %1.").arg(problem);
}
