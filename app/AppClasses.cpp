/*
 * Registers the application delegate by name in the delegate registry, then adds the platform's
 * animatable classes and each screen, cell and label class of the app to the shared class
 * registry.
 */
#include "app/AppClasses.h"

#include "app/AppDelegate.h"
#include "core/FeedbackViewController.h"
#include "gallery/MainViewController.h"
#include "gallery/WallpaperCollectionViewCell.h"
#include "generators/GradientLabel.h"
#include "generators/LogoGeneratorViewController.h"
#include "generators/WallpaperGeneratorViewController.h"
#include "platform/kits/AnimatableClasses.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/DelegateRegistry.h"
#include "settings/DirectFeedbackViewController.h"
#include "settings/SettingsViewController.h"
#include "settings/TermsAndPrivacyViewController.h"

void registerApplicationClasses()
{
    // The delegate has a registry of its own; main later names the same AppDelegate::className
    // when it starts ApplicationMain.
    ui::DelegateRegistry::shared().registerClass<AppDelegate>(AppDelegate::className);

    // Every registerClass call below receives this one shared registry.
    auto& classes = ui::ClassRegistry::shared();
    kits::registerAnimatableClasses(classes);
    FeedbackViewController::registerClass(classes);
    WallpaperCollectionViewCell::registerClass(classes);
    MainViewController::registerClass(classes);
    GradientLabel::registerClass(classes);
    WallpaperGeneratorViewController::registerClass(classes);
    LogoGeneratorViewController::registerClass(classes);
    SettingsViewController::registerClass(classes);
    DirectFeedbackViewController::registerClass(classes);
    TermsAndPrivacyViewController::registerClass(classes);
}
