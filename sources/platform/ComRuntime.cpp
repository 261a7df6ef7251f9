/*
 * Holds running objects and factories in two process-wide tables keyed by class id, under one
 * mutex, and counts joins per thread. Registering and revoking need no join, while both lookups
 * throw unless the calling thread has joined. Neither lookup falls back on the other.
 */
#include "platform/ComRuntime.h"

#include "platform/ComError.h"

#include <QHash>

#include <mutex>

namespace platform {

namespace {

// After two joins and one leave this is 1, so the thread still counts as joined.
thread_local int t_apartmentDepth = 0;

struct Registry {
    std::mutex mutex;
    QHash<QUuid, std::shared_ptr<ComObject>> runningObjects;  // guarded by mutex
    QHash<QUuid, ComFactory> factories;                       // guarded by mutex
};

// Built on first use, which C++ makes thread-safe, so registration can run even during static
// initialisation.
Registry& registry() {
    static Registry instance;
    return instance;
}

void requireJoined() {
    if (t_apartmentDepth <= 0) {
        throw ComError(QStringLiteral(
            "The component runtime has not been initialised on this thread (CoInitializeEx was not called)."));
    }
}

}  // namespace

void ComRuntime::joinApartment(ApartmentModel) {
    ++t_apartmentDepth;
}

void ComRuntime::leaveApartment() {
    // An unmatched leave is ignored: a count of -1 would swallow the next join.
    if (t_apartmentDepth > 0) {
        --t_apartmentDepth;
    }
}

void ComRuntime::registerRunningObject(const QUuid& classId, std::shared_ptr<ComObject> object) {
    std::lock_guard lock(registry().mutex);
    registry().runningObjects.insert(classId, std::move(object));
}

void ComRuntime::revokeRunningObject(const QUuid& classId) {
    std::lock_guard lock(registry().mutex);
    registry().runningObjects.remove(classId);
}

void ComRuntime::registerFactory(const QUuid& classId, ComFactory factory) {
    std::lock_guard lock(registry().mutex);
    registry().factories.insert(classId, std::move(factory));
}

void ComRuntime::revokeFactory(const QUuid& classId) {
    std::lock_guard lock(registry().mutex);
    registry().factories.remove(classId);
}

std::shared_ptr<ComObject> ComRuntime::getActiveObject(const QUuid& classId) {
    requireJoined();
    std::lock_guard lock(registry().mutex);
    // Null for an unknown id; the returned pointer keeps the object alive after a revoke.
    return registry().runningObjects.value(classId);
}

std::shared_ptr<ComObject> ComRuntime::createInstance(const QUuid& classId) {
    requireJoined();
    ComFactory factory;
    {
        std::lock_guard lock(registry().mutex);
        // Copied, so that a revoke during the call cannot destroy the running factory.
        factory = registry().factories.value(classId);
    }
    // The factory runs outside the lock: it may be slow or use the registry itself.
    return factory ? factory() : nullptr;
}

}  // namespace platform
