/*
 * Keeps a process-wide, mutex-guarded map from class name to factory and makes application
 * delegates on request. `create` copies the factory out under the lock and calls it only after the
 * lock is released. It reports an unknown name or a null result as a failure.
 */
#include "platform/ui/DelegateRegistry.h"

namespace ui {

DelegateRegistry& DelegateRegistry::shared()
{
    // A function-local static, built on first use; C++ makes that initialisation thread-safe.
    static DelegateRegistry registry;
    return registry;
}

void DelegateRegistry::registerClass(std::string_view className, Factory factory)
{
    std::lock_guard lock(mutex_);
    factories_.insert_or_assign(std::string(className), std::move(factory));
}

bool DelegateRegistry::contains(std::string_view className) const
{
    std::lock_guard lock(mutex_);
    // The `std::less<>` comparator lets a `string_view` be looked up without building a
    // `std::string`.
    return factories_.find(className) != factories_.end();
}

foundation::Result<std::shared_ptr<ApplicationDelegate>>
DelegateRegistry::create(std::string_view className) const
{
    using Outcome = foundation::Result<std::shared_ptr<ApplicationDelegate>>;
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        auto found = factories_.find(className);
        if (found == factories_.end()) {
            return Outcome::failure("no application delegate class named \"" + std::string(className) +
                                    "\" is registered");
        }
        factory = found->second;
    }
    // Called outside the lock, so a factory that itself uses the registry does not deadlock on the
    // mutex.
    auto delegate = factory();
    if (!delegate) {
        return Outcome::failure("the factory of application delegate class \"" + std::string(className) +
                                "\" made nothing");
    }
    return delegate;
}

} // namespace ui
