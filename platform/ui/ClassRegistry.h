#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/PropertyDecoder.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ui {

class View;
class ViewController;
class ViewTemplate;

/*
 * The names an interface description may use: view and controller classes with their properties,
 * outlets, actions, control events and references ("connections" such as a text field's delegate).
 *
 * 1. Every class is registered explicitly by a registration function (the platform's classes by
 *    `registerPlatformClasses`, the application's by its own); nothing registers itself.
 * 2. A class names its base; properties, outlets, actions, events and connections are looked up in
 *    the class first, then along its bases.
 * 3. Property values are decoded when a description is loaded, so a description that loads can always
 *    be instantiated: decoding yields a small closure that applies the value to each new object.
 * 4. Whether a class is a kind of some C++ type (an outlet's type, a delegate's interface) is answered
 *    without an instance: the class's entry can throw a null pointer of its own type, and a handler
 *    for `T*` catches it exactly when the class derives publicly from T.
 */
enum class ClassKind { view, controller };

using AppliedProperty = std::function<void(Responder& object)>;
using PropertyBinder =
    std::function<foundation::Result<AppliedProperty>(const Json& value, const PropertyContext& context)>;
using ReferenceSetter = std::function<void(Responder& object, const std::shared_ptr<Responder>& target)>;
using ActionHandler = std::function<void(Responder& target, const std::shared_ptr<Responder>& sender)>;
// Subscribes `fire` to one event of a control; the control owns the subscription.
using EventBinder = std::function<void(Responder& control, std::function<void()> fire)>;
using PrototypeSetter = std::function<void(Responder& host, const std::string& reuseIdentifier,
                                           std::shared_ptr<const ViewTemplate> prototype)>;

class ClassInfo;

// A C++ type that a class may or may not derive from (see 4. above).
struct TypeRequirement {
    std::string typeName;
    std::function<bool(const ClassInfo&)> isSatisfiedBy;
};

template <typename T> TypeRequirement typeRequirement(std::string typeName);

class ClassInfo {
public:
    struct Reference {
        ReferenceSetter set;
        TypeRequirement targetType;
    };

    const std::string& name() const { return name_; }
    ClassKind kind() const { return kind_; }
    const ClassInfo* base() const { return base_; }
    // A new object of the class; its views have no frame yet.
    std::shared_ptr<Responder> create() const { return factory_(); }
    // Whether `object` is an instance of this class (or of one derived from it).
    bool isInstance(const Responder& object) const { return instanceTest_(object); }
    bool isSubclassOf(const ClassInfo& other) const;

    // Looked up here first, then along the bases; null when unknown.
    const PropertyBinder* property(const std::string& name) const;
    const Reference* outlet(const std::string& name) const;
    const ActionHandler* action(const std::string& name) const;
    const EventBinder* event(const std::string& name) const;
    const Reference* connection(const std::string& name) const;
    const PrototypeSetter* prototypeSetter() const;

    // Every name of one sort, own and inherited, sorted; for error messages.
    std::vector<std::string> propertyNames() const;
    std::vector<std::string> outletNames() const;
    std::vector<std::string> actionNames() const;
    std::vector<std::string> eventNames() const;
    std::vector<std::string> connectionNames() const;

private:
    template <typename C> friend class ClassBuilder;
    friend class ClassRegistry;
    template <typename T> friend TypeRequirement typeRequirement(std::string typeName);

    template <typename Map>
    static std::vector<std::string> collect(const ClassInfo* info, Map ClassInfo::*member);

    std::string name_;
    ClassKind kind_ = ClassKind::view;
    const ClassInfo* base_ = nullptr;
    std::function<std::shared_ptr<Responder>()> factory_;
    std::function<bool(const Responder&)> instanceTest_;
    std::function<void()> throwTypedNull_;
    std::map<std::string, PropertyBinder> properties_;
    std::map<std::string, Reference> outlets_;
    std::map<std::string, ActionHandler> actions_;
    std::map<std::string, EventBinder> events_;
    std::map<std::string, Reference> connections_;
    PrototypeSetter prototypeSetter_;
};

template <typename T> TypeRequirement typeRequirement(std::string typeName)
{
    return {std::move(typeName), [](const ClassInfo& info) {
                try {
                    info.throwTypedNull_();
                } catch (T*) {
                    return true;
                } catch (...) {
                    return false;
                }
                return false;
            }};
}

// Adds the members of one class C; returned by ClassRegistry::addView and addController.
template <typename C> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // A weak outlet member, or a setter taking the control.
    template <typename T, typename Owner>
    ClassBuilder& outlet(const std::string& name, Outlet<T> Owner::*member)
    {
        static_assert(std::is_base_of_v<Owner, C>);
        return addOutlet<T>(name, [member](C& owner, std::shared_ptr<T> object) { owner.*member = object; });
    }
    template <typename T, typename Owner>
    ClassBuilder& outlet(const std::string& name, void (Owner::*setter)(std::shared_ptr<T>))
    {
        static_assert(std::is_base_of_v<Owner, C>);
        return addOutlet<T>(name, [setter](C& owner, std::shared_ptr<T> object) { (owner.*setter)(object); });
    }

    // An action: a member function or callable taking the sender, or taking nothing.
    template <typename F> ClassBuilder& action(const std::string& name, F handler)
    {
        info_.actions_[name] = [handler](Responder& target, const std::shared_ptr<Responder>& sender) {
            auto& owner = dynamic_cast<C&>(target);
            if constexpr (std::is_invocable_v<F, C&, const std::shared_ptr<Responder>&>) {
                std::invoke(handler, owner, sender);
            } else {
                static_assert(std::is_invocable_v<F, C&>, "an action takes the sender or nothing");
                std::invoke(handler, owner);
            }
        };
        return *this;
    }

    // A property with a setter of one value, decoded with PropertyDecoder.
    template <typename V, typename Owner>
    ClassBuilder& property(const std::string& name, void (Owner::*setter)(V))
    {
        static_assert(std::is_base_of_v<Owner, C>);
        using Value = std::remove_cvref_t<V>;
        return customProperty(name,
                              [setter](const Json& json, const PropertyContext& context)
                                  -> foundation::Result<std::function<void(C&)>> {
                                  auto decoded = PropertyDecoder<Value>::decode(json, context);
                                  if (!decoded) {
                                      return decoded.error();
                                  }
                                  return std::function<void(C&)>(
                                      [setter, value = *decoded](C& object) { (object.*setter)(value); });
                              });
    }

    // An enumeration written by name.
    template <typename E, typename Owner>
    ClassBuilder& enumProperty(const std::string& name, void (Owner::*setter)(E),
                               std::vector<std::pair<std::string, E>> names)
    {
        static_assert(std::is_base_of_v<Owner, C>);
        return customProperty(name,
                              [setter, names = std::move(names)](const Json& json, const PropertyContext&)
                                  -> foundation::Result<std::function<void(C&)>> {
                                  auto decoded = decodeEnumeration(json, names);
                                  if (!decoded) {
                                      return decoded.error();
                                  }
                                  return std::function<void(C&)>(
                                      [setter, value = *decoded](C& object) { (object.*setter)(value); });
                              });
    }

    // Any other property: `binder(json, context)` returns the closure that applies the value.
    template <typename F> ClassBuilder& customProperty(const std::string& name, F binder)
    {
        info_.properties_[name] =
            [binder](const Json& json,
                     const PropertyContext& context) -> foundation::Result<AppliedProperty> {
            foundation::Result<std::function<void(C&)>> bound = binder(json, context);
            if (!bound) {
                return bound.error();
            }
            return AppliedProperty(
                [apply = std::move(*bound)](Responder& object) { apply(dynamic_cast<C&>(object)); });
        };
        return *this;
    }

    // A control event that actions and segues can be attached to.
    template <typename F> ClassBuilder& event(const std::string& name, F subscribe)
    {
        info_.events_[name] = [subscribe](Responder& control, std::function<void()> fire) {
            subscribe(dynamic_cast<C&>(control), std::move(fire));
        };
        return *this;
    }

    // A reference to another object of the description (delegate, data source); the setter takes a
    // shared or weak pointer of the interface type D.
    template <typename D, typename Owner, typename Pointer>
    ClassBuilder& connection(const std::string& name, void (Owner::*setter)(Pointer),
                             std::string typeName = {})
    {
        static_assert(std::is_base_of_v<Owner, C>);
        if (typeName.empty()) {
            typeName = readableTypeName(typeid(D));
        }
        info_.connections_[name] = {[setter](Responder& object, const std::shared_ptr<Responder>& target) {
                                        (dynamic_cast<C&>(object).*
                                         setter)(std::dynamic_pointer_cast<D>(target));
                                    },
                                    typeRequirement<D>(std::move(typeName))};
        return *this;
    }

    // The class accepts prototype views (cells) by reuse identifier.
    template <typename F> ClassBuilder& prototypes(F setter)
    {
        info_.prototypeSetter_ = [setter](Responder& host, const std::string& reuseIdentifier,
                                          std::shared_ptr<const ViewTemplate> prototype) {
            std::invoke(setter, dynamic_cast<C&>(host), reuseIdentifier, std::move(prototype));
        };
        return *this;
    }

private:
    template <typename T, typename F> ClassBuilder& addOutlet(const std::string& name, F assign)
    {
        info_.outlets_[name] = {[assign](Responder& owner, const std::shared_ptr<Responder>& target) {
                                    assign(dynamic_cast<C&>(owner), std::dynamic_pointer_cast<T>(target));
                                },
                                typeRequirement<T>(readableTypeName(typeid(T)))};
        return *this;
    }

    ClassInfo& info_;
};

class ClassRegistry {
public:
    ClassRegistry() = default;
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // The process-wide registry that the application's registration fills and its interface loader
    // reads. The first use creates one holding the platform's classes (registerPlatformClasses).
    // Replaceable (tests).
    static ClassRegistry& shared();
    static std::shared_ptr<ClassRegistry> sharedPointer();
    static std::shared_ptr<ClassRegistry> setShared(std::shared_ptr<ClassRegistry> registry);

    // Registers class C under `name`, derived from the registered class `baseName` ("" for none).
    // A duplicate name or an unknown base is a programmer mistake (std::logic_error).
    template <typename C>
    ClassBuilder<C> addClass(const std::string& name, const std::string& baseName, ClassKind kind,
                             std::function<std::shared_ptr<C>()> factory = {})
    {
        if (!factory) {
            if constexpr (std::is_default_constructible_v<C>) {
                factory = [] { return std::make_shared<C>(); };
            } else {
                throw std::logic_error("class " + name + " needs a factory to be registered");
            }
        }
        ClassInfo& info = insert(name, baseName, kind);
        info.factory_ = [factory] { return std::static_pointer_cast<Responder>(factory()); };
        info.instanceTest_ = [](const Responder& object) {
            return dynamic_cast<const C*>(&object) != nullptr;
        };
        info.throwTypedNull_ = [] { throw static_cast<C*>(nullptr); };
        return ClassBuilder<C>(info);
    }

    template <typename C>
    ClassBuilder<C> addView(const std::string& name, const std::string& baseName = "View",
                            std::function<std::shared_ptr<C>()> factory = {})
    {
        static_assert(std::is_base_of_v<View, C>, "a view class derives from ui::View");
        return addClass<C>(name, baseName, ClassKind::view, std::move(factory));
    }

    template <typename C>
    ClassBuilder<C> addController(const std::string& name, const std::string& baseName = "ViewController",
                                  std::function<std::shared_ptr<C>()> factory = {})
    {
        static_assert(std::is_base_of_v<ViewController, C>,
                      "a controller class derives from ui::ViewController");
        return addClass<C>(name, baseName, ClassKind::controller, std::move(factory));
    }

    // Adds to a class registered earlier (more members, from another registration function).
    template <typename C> ClassBuilder<C> extend(const std::string& name)
    {
        auto it = classes_.find(name);
        if (it == classes_.end()) {
            throw std::logic_error("class " + name + " is not registered");
        }
        return ClassBuilder<C>(*it->second);
    }

    // Null for an unknown name.
    const ClassInfo* find(std::string_view name) const;
    std::vector<std::string> classNames() const;

private:
    ClassInfo& insert(const std::string& name, const std::string& baseName, ClassKind kind);

    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
};

} // namespace ui
