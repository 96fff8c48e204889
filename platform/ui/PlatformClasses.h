#pragma once

namespace ui {

class ClassRegistry;

// Registers the platform's view and controller classes with their properties, events and
// connections, under the names interface descriptions use (docs/interface-descriptions.md):
// View, Control, Button, CustomButton, Label, ImageView, TextField, TextView, ActivityIndicator,
// NavigationBar, ViewController and NavigationController.
void registerPlatformClasses(ClassRegistry& registry);

} // namespace ui
