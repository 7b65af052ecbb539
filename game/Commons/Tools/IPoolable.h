#pragma once

namespace Commons::Tools {

// Pooled objects reset themselves here: Spawn runs each time the object is handed out (already
// active and positioned), Return each time it is taken back (already inactive and stacked).
class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void Spawn() = 0;
    virtual void Return() = 0;
};

}  // namespace Commons::Tools
