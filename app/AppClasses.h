#pragma once

// Registers the application's classes by name with the platform (the application delegate now;
// screens and views join as they are written). Called once by the program entry, before
// ApplicationMain.
void registerApplicationClasses();
