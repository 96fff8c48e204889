#pragma once

namespace ui {
class ClassRegistry;
}

namespace kits {

// Registers "AnimatableView", "AnimatableButton" and "AnimatableTextField" for interface descriptions,
// each derived from its platform class, with the properties animationType, autoRun, duration, delay,
// force, fillColor and maskType.
void registerAnimatableClasses(ui::ClassRegistry& registry);

} // namespace kits
