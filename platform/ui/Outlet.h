#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace ui {

// "ui::Button" rather than the compiler's mangled name (defined with the class registry).
std::string readableTypeName(const std::type_info& type);

// A weak reference to a control, set by an interface description. The view hierarchy owns the
// control; the outlet only finds it. Using an outlet that was never connected (or whose control went
// away) is a fault of the interface description, reported by a clear exception rather than a crash.
template <typename T> class Outlet {
public:
    Outlet() = default;
    Outlet(std::nullptr_t) {}
    Outlet(const std::shared_ptr<T>& object) : object_(object) {}
    Outlet& operator=(const std::shared_ptr<T>& object)
    {
        object_ = object;
        return *this;
    }
    Outlet& operator=(std::nullptr_t)
    {
        object_.reset();
        return *this;
    }

    // Null when not connected.
    std::shared_ptr<T> get() const { return object_.lock(); }
    explicit operator bool() const { return !object_.expired(); }
    void reset() { object_.reset(); }

    // The returned pointer keeps the control alive for the whole expression.
    std::shared_ptr<T> operator->() const { return required(); }
    T& operator*() const { return *required(); }

    operator std::shared_ptr<T>() const { return get(); }

private:
    std::shared_ptr<T> required() const
    {
        auto object = object_.lock();
        if (!object) {
            throw std::logic_error("an outlet of type " + readableTypeName(typeid(T)) + " is not connected");
        }
        return object;
    }

    std::weak_ptr<T> object_;
};

} // namespace ui
