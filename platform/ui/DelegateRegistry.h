#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/ApplicationDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ui {

// Application-delegate classes by name, so that ApplicationMain can create the delegate that the
// program entry names. Classes are registered explicitly by the application before it starts.
class DelegateRegistry {
public:
    using Factory = std::function<std::shared_ptr<ApplicationDelegate>()>;

    static DelegateRegistry& shared();

    // A later registration under the same name replaces the earlier one.
    void registerClass(std::string_view className, Factory factory);
    template <typename Delegate> void registerClass(std::string_view className)
    {
        registerClass(className, [] { return std::make_shared<Delegate>(); });
    }

    bool contains(std::string_view className) const;
    foundation::Result<std::shared_ptr<ApplicationDelegate>> create(std::string_view className) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Factory, std::less<>> factories_;
};

} // namespace ui
