/*
 * Holds registered classes as ClassInfo records linked to their bases, answers member lookups by
 * walking that chain, and owns the process-wide registry. Each lookup returns the first match from
 * the class itself outward, so a class's own entry hides a base entry of the same name, while the
 * name lists merge every level into one sorted, duplicate-free list. insert validates the name and
 * base before creating anything, and the shared registry is built lazily under a mutex.
 */
#include "platform/ui/ClassRegistry.h"

#include "platform/ui/PlatformClasses.h"

#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <set>

namespace ui {

// Uses the demangled name when __cxa_demangle succeeds, else the raw type_info name; std::free
// accepts null, so the failure path needs no extra branch.
std::string readableTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const
{
    // The walk starts at this class, so a class counts as a subclass of itself; records are
    // compared by identity.
    for (const ClassInfo* info = this; info; info = info->base_) {
        if (info == &other) {
            return true;
        }
    }
    return false;
}

template <typename Map>
std::vector<std::string> ClassInfo::collect(const ClassInfo* info, Map ClassInfo::*member)
{
    // A std::set merges a name found at several levels into one entry and yields them sorted.
    std::set<std::string> names;
    for (; info; info = info->base_) {
        for (const auto& entry : info->*member) {
            names.insert(entry.first);
        }
    }
    return {names.begin(), names.end()};
}

const PropertyBinder* ClassInfo::property(const std::string& name) const
{
    for (const ClassInfo* info = this; info; info = info->base_) {
        if (auto it = info->properties_.find(name); it != info->properties_.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const ClassInfo::Reference* ClassInfo::outlet(const std::string& name) const
{
    for (const ClassInfo* info = this; info; info = info->base_) {
        if (auto it = info->outlets_.find(name); it != info->outlets_.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const ActionHandler* ClassInfo::action(const std::string& name) const
{
    for (const ClassInfo* info = this; info; info = info->base_) {
        if (auto it = info->actions_.find(name); it != info->actions_.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const EventBinder* ClassInfo::event(const std::string& name) const
{
    for (const ClassInfo* info = this; info; info = info->base_) {
        if (auto it = info->events_.find(name); it != info->events_.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const ClassInfo::Reference* ClassInfo::connection(const std::string& name) const
{
    for (const ClassInfo* info = this; info; info = info->base_) {
        if (auto it = info->connections_.find(name); it != info->connections_.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const PrototypeSetter* ClassInfo::prototypeSetter() const
{
    // Unlike the map lookups, this takes the first class whose setter is non-empty, so a class
    // without its own prototype support inherits its base's.
    for (const ClassInfo* info = this; info; info = info->base_) {
        if (info->prototypeSetter_) {
            return &info->prototypeSetter_;
        }
    }
    return nullptr;
}

std::vector<std::string> ClassInfo::propertyNames() const
{
    return collect(this, &ClassInfo::properties_);
}

std::vector<std::string> ClassInfo::outletNames() const
{
    return collect(this, &ClassInfo::outlets_);
}

std::vector<std::string> ClassInfo::actionNames() const
{
    return collect(this, &ClassInfo::actions_);
}

std::vector<std::string> ClassInfo::eventNames() const
{
    return collect(this, &ClassInfo::events_);
}

std::vector<std::string> ClassInfo::connectionNames() const
{
    return collect(this, &ClassInfo::connections_);
}

namespace {

std::mutex sharedMutex;
std::shared_ptr<ClassRegistry> sharedRegistry;

} // namespace

std::shared_ptr<ClassRegistry> ClassRegistry::sharedPointer()
{
    std::lock_guard lock(sharedMutex);
    // Built on first use, or again after setShared installed null; registerPlatformClasses runs
    // under the lock, so concurrent first callers never receive a half-filled registry.
    if (!sharedRegistry) {
        sharedRegistry = std::make_shared<ClassRegistry>();
        registerPlatformClasses(*sharedRegistry);
    }
    return sharedRegistry;
}

ClassRegistry& ClassRegistry::shared()
{
    return *sharedPointer();
}

std::shared_ptr<ClassRegistry> ClassRegistry::setShared(std::shared_ptr<ClassRegistry> registry)
{
    std::lock_guard lock(sharedMutex);
    // The previous registry is handed back so the caller can reinstall it later.
    std::swap(sharedRegistry, registry);
    return registry;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const
{
    auto it = classes_.find(name);
    // classes_ has a transparent comparator, so a string_view is looked up without building a
    // std::string.
    return it == classes_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ClassRegistry::classNames() const
{
    std::vector<std::string> names;
    // Map order, so the names come out sorted.
    for (const auto& entry : classes_) {
        names.push_back(entry.first);
    }
    return names;
}

ClassInfo& ClassRegistry::insert(const std::string& name, const std::string& baseName, ClassKind kind)
{
    // Every check runs before anything is inserted, so a rejected registration leaves the registry
    // unchanged.
    if (name.empty()) {
        throw std::logic_error("a class needs a name to be registered");
    }
    if (classes_.count(name) != 0) {
        throw std::logic_error("class " + name + " is registered twice");
    }
    const ClassInfo* base = nullptr;
    if (!baseName.empty()) {
        // The base must already be registered, so registration functions have to add bases before
        // derived classes, and views and controllers cannot derive from each other.
        base = find(baseName);
        if (!base) {
            throw std::logic_error("class " + name + " names the unregistered base class " + baseName);
        }
        if (base->kind() != kind) {
            throw std::logic_error("class " + name + " and its base class " + baseName +
                                   " are of different kinds");
        }
    }
    auto info = std::make_unique<ClassInfo>();
    info->name_ = name;
    info->kind_ = kind;
    info->base_ = base;
    // The reference is taken before the unique_ptr moves into the map; the heap object itself
    // never moves, so the reference given to the builder stays valid as the map grows.
    ClassInfo& result = *info;
    classes_.emplace(name, std::move(info));
    return result;
}

} // namespace ui
