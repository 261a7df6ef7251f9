#pragma once

namespace platform {

// Root of every object that the component registry hands out. Interfaces of a component derive from it,
// so that a caller can ask an object for an interface with a dynamic cast.
class ComObject {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;
};

}  // namespace platform
