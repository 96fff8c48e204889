#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <string>

namespace ui {
class ClassRegistry;
} // namespace ui

// The terms text in a text view that fills the screen. Shown on its own rather than pushed, the
// screen needs its close button and room above the text for it; whether it is inside a navigation
// container is decided once, as the view loads.
class TermsAndPrivacyViewController : public ui::ViewController {
public:
    static constexpr double standaloneTopInset = 50;

    TermsAndPrivacyViewController() = default;
    std::string className() const override { return "TermsAndPrivacyViewController"; }

    ui::Outlet<ui::TextView> textView;
    ui::Outlet<ui::Button> closeButton;

    void viewDidLoad() override;

    static void registerClass(ui::ClassRegistry& registry);
};
