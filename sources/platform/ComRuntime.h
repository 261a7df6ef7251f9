#pragma once

#include "platform/ComObject.h"

#include <QUuid>

#include <functional>
#include <memory>

namespace platform {

enum class ApartmentModel { Multithreaded };

using ComFactory = std::function<std::shared_ptr<ComObject>()>;

// Stand-in for the component runtime: threads join an apartment before they may obtain components, and
// components are found by class id, first as a registered running object, else made by a registered factory.
// All functions are thread-safe.
class ComRuntime {
public:
    // Marks the calling thread as joined; calls nest, each must be paired with leaveApartment().
    static void joinApartment(ApartmentModel model = ApartmentModel::Multithreaded);
    static void leaveApartment();

    static void registerRunningObject(const QUuid& classId, std::shared_ptr<ComObject> object);
    static void revokeRunningObject(const QUuid& classId);
    static void registerFactory(const QUuid& classId, ComFactory factory);
    static void revokeFactory(const QUuid& classId);

    // The running object of classId, or nullptr. Throws ComError when the thread has not joined.
    static std::shared_ptr<ComObject> getActiveObject(const QUuid& classId);
    // A new instance from the factory of classId, or nullptr. Throws ComError when the thread has not joined.
    static std::shared_ptr<ComObject> createInstance(const QUuid& classId);
};

// The familiar spellings, for the worker's loop.
inline void CoInitializeEx(ApartmentModel model) {
    ComRuntime::joinApartment(model);
}
inline void CoUninitialize() {
    ComRuntime::leaveApartment();
}

}  // namespace platform
