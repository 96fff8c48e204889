/*
 * Lays out the terms screen as it loads: the text view is pinned to all four edges of the root
 * view. When there is no navigation controller, the close button is unhidden and the text starts
 * standaloneTopInset (50) points down, leaving room for the button.
 */
#include "settings/TermsAndPrivacyViewController.h"

#include "core/LayoutHelpers.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/View.h"

void TermsAndPrivacyViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    double topInset = 0;
    if (!navigationController()) {
        closeButton->setHidden(false);
        topInset = standaloneTopInset;
    }
    auto& root = *view();
    anchor(*textView, AnchorArguments{.top = root.topAnchor(),
                                      .left = root.leftAnchor(),
                                      .bottom = root.bottomAnchor(),
                                      .right = root.rightAnchor(),
                                      .paddingTop = topInset});
}

// Registers the two outlets under the names the interface description connects.
void TermsAndPrivacyViewController::registerClass(ui::ClassRegistry& registry)
{
    registry.addController<TermsAndPrivacyViewController>("TermsAndPrivacyViewController")
        .outlet("textView", &TermsAndPrivacyViewController::textView)
        .outlet("closeButton", &TermsAndPrivacyViewController::closeButton);
}
